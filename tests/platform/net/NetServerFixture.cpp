/*
 * Registers the fixture's routes on the local server and starts it, one route per answer shape
 * from plain text to stalls and trickles. It also sets the generous default time-outs each test
 * begins with. address appends the service key so tests can check that it never shows in error
 * texts.
 */
#include "NetServerFixture.h"

void NetServerTest::SetUp() {
    // Reset in every SetUp, because a test that shortened the defaults leaves them so.
    net::setDefaultTimeouts(generousTimeouts);

    auto& server = local.server();
    server.Get("/ok", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(greeting, "text/plain");
    });
    server.Get("/large", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(largeBody(), "application/octet-stream");
    });
    server.Get("/empty",
               [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("failed", "text/plain");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/ok");
    });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/hostname");
    });
    // Blocks a server thread until the server is being destroyed, so only the client's stall limit
    // can end this request early.
    server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
        local.stallUntilStopping();
        response.set_content(greeting, "text/plain");
    });
    local.serveTruncatedBody("/short", "application/octet-stream");
    local.serveStallingBody("/stall-midway", 10);
    local.serveStallingBody("/stall-after-burst", burstBytes);
    local.serveTrickledBody("/steady", steadyChunks, steadyChunkBytes,
                            std::chrono::milliseconds(150));
    local.serveTrickledBody("/trickle", trickleChunks, trickleChunkBytes,
                            std::chrono::milliseconds(150));
    // Comes last, because routes must be registered before start.
    local.start();
}

void NetServerTest::expectStallsToTimeOutSoon() {
    net::setDefaultTimeouts(stallsSoon);
}

std::string NetServerTest::address(const std::string& path) const {
    return local.address(path) + "?api_key=" + secretKey;
}

const std::string& NetServerTest::largeBody() {
    // Made once: under ThreadSanitizer each making costs a noticeable share of a loaded core.
    static const std::string body = [] {
        std::string bytes(3 * 1024 * 1024, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 % 251);
        return bytes;
    }();
    return body;
}
