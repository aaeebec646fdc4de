#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The fresh sandbox folder the harness made for this test program (VARNELO_HOME).
const std::filesystem::path& sandbox();

// A loopback port nothing listens on.
int unusedLoopbackPort();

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

} // namespace testsupport
