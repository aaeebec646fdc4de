// The shared main of every test program: a fresh sandbox, a service address that nothing
// answers (so no test reaches the internet by accident), the test's thread as the main
// thread and the manual clock.
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>

namespace testsupport {
namespace {
std::filesystem::path sandboxPath;
}

const std::filesystem::path& sandbox() {
    return sandboxPath;
}

} // namespace testsupport

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 2;
    testsupport::sandboxPath = pattern;
    ::setenv("VARNELO_HOME", pattern.c_str(), 1);
    ::unsetenv("VARNELO_PHOTO_LIBRARY");
    ::unsetenv("VARNELO_API_KEY");
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort());
    ::setenv("VARNELO_SERVICE_URL", nowhere.c_str(), 1);

    dispatch::mainloop::bindToCurrentThread();
    dispatch::installManualClock();

    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(testsupport::sandboxPath, ignored);
    return status;
}
