// catalogue-server [--port N] [--data DIR]: serves the demo catalogue on 127.0.0.1 until
// SIGINT or SIGTERM.
#include "catalogue/Server.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <signal.h>
#include <string>
#include <string_view>

namespace {

constexpr int defaultPort = 8765;

struct Options {
    int port = defaultPort;
    // Comes from the build-time VARNELO_CATALOGUE_DIR definition unless --data overrides it.
    std::string dataFolder = VARNELO_CATALOGUE_DIR;
};

// Accepts only --port and --data, each followed by a value, in any order; a repeated flag
// overwrites the earlier value. An unknown argument, or a flag with no value after it, gives
// nullopt.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--port" && hasValue) {
            char* end = nullptr;
            const long port = std::strtol(argv[++index], &end, 10);
            // end must reach the terminator, so trailing text as in 80x is rejected, and the value
            // must lie between 0 and 65535.
            if (*end != '\0' || port < 0 || port > 65535)
                return std::nullopt;
            options.port = static_cast<int>(port);
        } else if (argument == "--data" && hasValue) {
            options.dataFolder = argv[++index];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: catalogue-server [--port N] [--data DIR]\n";
        // Exit code 2 marks bad usage; 1 marks a server that could not start.
        return 2;
    }

    // Blocked before any thread starts, so every thread inherits the mask and the signals
    // wait for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    catalogue::Server server;
    if (const auto status = server.start(options->dataFolder, options->port); !status) {
        std::cerr << "catalogue: " << status.error().description << "\n";
        return 1;
    }
    std::cout << "catalogue: serving on " << server.baseUrl() << std::endl;

    int signal = 0;
    // Blocks the main thread until SIGINT or SIGTERM arrives, then stops the server before exiting
    // with 0.
    sigwait(&stopSignals, &signal);
    server.stop();
    std::cout << "catalogue: stopped" << std::endl;
    return 0;
}
