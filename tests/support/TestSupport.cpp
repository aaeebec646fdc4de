/*
 * Helpers the tests share: per-case folders inside the harness sandbox, a free loopback port, a
 * bounded wait for background work, an environment variable set for one scope, and descriptor 2
 * redirected into a file that can be read back while the capture lives.
 */
#include "support/TestSupport.h"

#include "dispatch/MainLoop.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

std::filesystem::path caseFolder() {
    // One counter for the whole program, so two calls in one case, or a repeated case, get
    // different names such as Suite.Case-1 and Suite.Case-2.
    static std::atomic<int> made{0};
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name()
                                  : std::string("outside-a-test");
    const auto folder = sandbox() / (name + "-" + std::to_string(++made));
    // Clears anything already at that path before creating it, so the folder always starts empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void emptyFolder(const std::filesystem::path& folder) {
    if (!std::filesystem::exists(folder))
        return;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry);
}

int unusedLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding to port 0 has the kernel choose a free port, which getsockname then reports; the
    // socket is closed, so nothing listens there.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    if (port == 0)
        throw std::runtime_error("no free loopback port");
    return port;
}

bool waitUntilSettled(double realCeiling) {
    const std::string busy = dispatch::mainloop::runUntilSettled(realCeiling);
    if (!busy.empty())
        ADD_FAILURE() << "background work did not settle within " << realCeiling
                      << " s; still busy: " << busy;
    return busy.empty();
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    // A variable set to the empty string still counts as set, so it is restored as empty rather
    // than removed.
    if (const char* old = std::getenv(name_.c_str())) {
        hadPrevious_ = true;
        previous_ = old;
    }
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (hadPrevious_)
        ::setenv(name_.c_str(), previous_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

StderrCapture::StderrCapture() {
    static std::atomic<int> made{0};
    file_ = sandbox() / ("stderr-" + std::to_string(++made) + ".txt");
    const int file = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Text stdio still holds is flushed first, so it goes to the old target and not into the
    // capture.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    // Descriptor 2 is saved before it is pointed at the file; once dup2 has made it refer to the
    // file, the extra descriptor is closed.
    if (file < 0 || saved_ < 0 || ::dup2(file, STDERR_FILENO) < 0)
        throw std::runtime_error("cannot capture stderr");
    ::close(file);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

std::string StderrCapture::text() const {
    // Flushes so that text buffered in stdio reaches the file before the file is read whole.
    std::fflush(stderr);
    std::ifstream file(file_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace testsupport
