// The app: registers its storyboard and runs the application on the real clock, in a desktop
// window, headless (printing its console lines), or just long enough to take a screenshot.
//
//   varnelo                                  a phone-sized window
//   varnelo --headless                       no window; SIGINT or SIGTERM stops it
//   varnelo --screenshot FILE.png [--after SECONDS]
#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/shell/AppDelegate.h"
#include "Varnelo/shell/MainStoryboard.h"
#include "desktop/DesktopHost.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/Settings.h"
#include "media/LibavLog.h"
#include "ui/Application.h"

#include <csignal>
#include <filesystem>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

struct Options {
    enum class Mode { window, headless, screenshot } mode = Mode::window;
    std::filesystem::path screenshotPath;
    double screenshotAfter = 3;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--headless") {
            options.mode = Options::Mode::headless;
        } else if (argument == "--screenshot" && index + 1 < argc) {
            options.mode = Options::Mode::screenshot;
            options.screenshotPath = argv[++index];
        } else if (argument == "--after" && index + 1 < argc) {
            try {
                options.screenshotAfter = std::stod(argv[++index]);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Blocked in every thread (they inherit the mask), so only the waiter below takes them.
sigset_t blockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

int runHeadless() {
    foundation::print("varnelo: running headless against " + foundation::Settings::serviceUrl() +
                      "; Ctrl-C stops");
    return ui::Application::main(varnelo::AppDelegate::make());
}

int runScreenshot(desktop::DesktopHost& host, const Options& options) {
    const auto made = host.screenshot(varnelo::AppDelegate::make(), options.screenshotPath,
                                      options.screenshotAfter);
    if (!made.ok()) {
        foundation::print("varnelo: no screenshot: " + made.error().description);
        return 1;
    }
    return 0;
}

} // namespace

// fontconfig keeps what it parses from its configuration for the life of the process, so the
// sanitised build's LeakSanitizer would report it at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        foundation::print("usage: varnelo [--headless | --screenshot FILE.png [--after SECONDS]]");
        return 2;
    }
    media::limitLibavLogToErrors();
    const sigset_t stopSignals = blockStopSignals();
    dispatch::mainloop::bindToCurrentThread();
    dispatch::installSteadyClock();
    varnelo::registerBrowseNibs();
    varnelo::registerMainStoryboard();

    desktop::DesktopHost host;
    std::thread stopper([&host, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        host.stop();
        dispatch::Queue::main().async(dispatch::mainloop::stop);
    });

    int status = 0;
    switch (options->mode) {
    case Options::Mode::window:
        status = host.runWindow(varnelo::AppDelegate::make());
        break;
    case Options::Mode::headless:
        status = runHeadless();
        break;
    case Options::Mode::screenshot:
        status = runScreenshot(host, *options);
        break;
    }
    // Wakes the waiter when the app ended on its own (window closed, screenshot taken).
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return status;
}
