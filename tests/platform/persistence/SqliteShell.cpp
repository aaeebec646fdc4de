/*
 * Lets tests inspect a database file from outside the code that wrote it, either by running the
 * sqlite3 program through a shell pipe or by reading the file's raw bytes. Both arguments to the
 * program are single-quoted for the shell, so paths and SQL containing spaces or quotes reach it
 * unchanged.
 */
#include "platform/persistence/SqliteShell.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdio.h>
#include <sys/wait.h>

namespace testsupport {
namespace {

// Wraps the text in single quotes and turns each embedded quote into the sequence close, escaped
// quote, reopen; for example it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char character : text) {
        if (character == '\'')
            quoted += "'\\''";
        else
            quoted += character;
    }
    return quoted + "'";
}

} // namespace

std::string sqlite3Output(const std::filesystem::path& file, const std::string& sql) {
    const std::string command =
        "sqlite3 -batch " + shellQuoted(file.string()) + " " + shellQuoted(sql) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "could not run: " << command;
        return {};
    }
    std::string output;
    char buffer[4096];
    // The loop ends when fread returns 0 at the end of the output. Because of 2>&1, error text
    // from the program also lands in the returned string.
    while (const size_t count = ::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    const int status = ::pclose(pipe);
    // A nonzero exit or death by signal fails the test, but the output is still returned to the
    // caller.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
    return output;
}

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

} // namespace testsupport
