/*
 * Runs the catalogue-server program as a child and checks what it prints and how it exits.
 * ServerProgram spawns the child with its standard output on a pipe, reads that pipe line by line,
 * and reaps the child in exitStatus or else kills it in its destructor.
 */
#include "CatalogueTestSupport.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <gmock/gmock.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace catalogue::testing {
namespace {

// catalogue-server run as a child process, its standard output read line by line.
class ServerProgram {
public:
    explicit ServerProgram(std::vector<std::string> arguments) {
        // The program path becomes argv[0]; argv points into the strings of arguments, which must
        // outlive the spawn.
        arguments.insert(arguments.begin(), CATALOGUE_SERVER_PROGRAM);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        int pipeEnds[2];
        // Without a pipe the object stays unstarted: pid_ is -1 and output_ is null.
        if (::pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child the pipe's write end becomes standard output and the read end is closed, so
        // only the parent reads.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        // After the spawn the parent closes its copy of the write end; the child then holds the
        // only one, so the pipe reports end of file when the child exits and readLine returns an
        // empty string.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        output_.reset(::fdopen(pipeEnds[0], "r"));
    }

    ~ServerProgram() {
        // A child not yet reaped by exitStatus is killed and waited for, so no test leaves it
        // running or as a zombie.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0 && output_; }

    // The next line without its newline, or "" at the end of the output.
    std::string readLine() {
        char line[256];
        if (!std::fgets(line, sizeof line, output_.get()))
            return "";
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    void signal(int number) { ::kill(pid_, number); }

    int exitStatus() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        // A child ended by a signal rather than an exit reports -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    std::unique_ptr<FILE, int (*)(FILE*)> output_{nullptr, ::fclose};
};

TEST(CatalogueServerProgram, AnnouncesItsAddressAndServesUntilStopped) {
    for (const int stopSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stopSignal);
        // Port 0 lets the server take any free port, so the announced line is the only way to
        // learn it.
        ServerProgram program({"--port", "0", "--data", catalogueFolder().string()});
        ASSERT_TRUE(program.started());

        const std::string announced = program.readLine();
        const std::string prefix = "catalogue: serving on http://127.0.0.1:";
        ASSERT_TRUE(announced.starts_with(prefix)) << announced;
        httplib::Client client(announced.substr(announced.find("http")));
        const auto result = client.Get("/v1/gifs/trending?api_key=k&limit=2");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);

        program.signal(stopSignal);
        EXPECT_EQ(program.readLine(), "catalogue: stopped");
        EXPECT_EQ(program.exitStatus(), 0);
    }
}

TEST(CatalogueServerProgram, RefusesBadArgumentsAndMissingData) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {{"--port", "eighty"}, 2},
        {{"--port", "70000"}, 2},
        {{"--port"}, 2},
        {{"--verbose"}, 2},
        {{"--port", "0", "--data", (testsupport::sandbox() / "no-catalogue").string()}, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.arguments));
        ServerProgram program(test.arguments);
        ASSERT_TRUE(program.started());
        // An empty line means the pipe closed without any output.
        EXPECT_EQ(program.readLine(), "");
        EXPECT_EQ(program.exitStatus(), test.status);
    }
}

} // namespace
} // namespace catalogue::testing
