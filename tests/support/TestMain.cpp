// The shared main of every test program: a fresh sandbox, a downloads folder inside it (so no
// test writes into the user's own), a service address that nothing answers (so no test reaches
// the internet by accident), the test's thread as the main
// thread and the manual clock, reset for each case.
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

// fontconfig keeps what it parses from its configuration for the life of the process (FcFini is
// not safe while Pango's font map holds fonts), so LeakSanitizer would report it at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// Debian's cpp-httplib is not built for ThreadSanitizer: the first use of its function-local
// statics on several handler threads shows up as a race inside the library. Only reports raised
// from the library's own calls are silenced; races in test handlers are still found.
// Pango matches fonts on a thread of its own and hands fontconfig's patterns back under GLib's
// locks, which ThreadSanitizer cannot see either: races on fontconfig's memory are silenced.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n"
           "race:libfontconfig.so\n";
}

namespace {

// Every case starts at time 0 with no delayed work left by the case before, as it would in a
// process of its own: sums of steps on a clock that earlier cases moved far can fall a hair
// short of a deadline, and a late timer of a finished case must not fire inside the next one.
class FreshClockPerCase : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { dispatch::installManualClock(); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);

    std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return 2;
    testsupport::sandboxPath = pattern;
    ::setenv("VARNELO_HOME", pattern.c_str(), 1);
    ::setenv("XDG_DOWNLOAD_DIR", (testsupport::sandboxPath / "Downloads").c_str(), 1);
    ::unsetenv("VARNELO_PHOTO_LIBRARY");
    ::unsetenv("VARNELO_API_KEY");
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort());
    ::setenv("VARNELO_SERVICE_URL", nowhere.c_str(), 1);

    dispatch::mainloop::bindToCurrentThread();
    dispatch::installManualClock();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshClockPerCase);

    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(testsupport::sandboxPath, ignored);
    return status;
}
