#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The fresh sandbox folder the harness made for this test program (VARNELO_HOME).
const std::filesystem::path& sandbox();

// A new empty folder in the sandbox for the running test case, named after it and numbered, so
// that a case run again in the same program (--gtest_repeat) never meets what it left before.
std::filesystem::path caseFolder();

// Removes everything inside the folder, which stays (or stays missing). For places the program
// keeps for all its cases, such as the media cache.
void emptyFolder(const std::filesystem::path& folder);

// A loopback port nothing listens on.
int unusedLoopbackPort();

// Real seconds a wait on heavy work (a body past the 100 MB limit, a movie to encode or decode)
// allows before it calls the work hung: far above what the work takes under ThreadSanitizer on
// a slow, loaded processor, and below ctest's 300 s per case. A passing case never waits it out.
inline constexpr double hangCeiling = 120;

// Pumps the main queue until background work has settled (dispatch::mainloop::runUntilSettled);
// past realCeiling seconds of real time it adds a test failure naming what is still busy.
// Returns whether it settled. A check that "nothing happened" waits here, then asserts.
bool waitUntilSettled(double realCeiling = 30.0);

// Sets an environment variable for the rest of the test and puts back the old value after.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Collects what the process writes to its standard error (descriptor 2) while it lives, from
// any thread: libraries such as libav write there directly, past foundation::Console.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far.
    [[nodiscard]] std::string text() const;

private:
    std::filesystem::path file_;
    int saved_ = -1;
};

} // namespace testsupport
