/*
 * Checks that a player item plays a movie over HTTP from a local server just as it plays the same
 * file read directly. It also checks that the item fails with a readable reason when the server
 * has no such file or redirects to a file address. LocalServer runs an httplib server on a
 * loopback port, on its own thread, for the life of each test. Its url method builds addresses
 * against the bound port.
 */
#include "MediaTestSupport.h"
#include "media/Player.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace {

using media::PlayerItem;
using Status = media::PlayerItemStatus;

// Serves a folder on 127.0.0.1 (with byte ranges), plus a redirect to a local file.
class LocalServer {
public:
    LocalServer(const std::filesystem::path& folder, const std::string& redirectTarget) {
        // Requests are handled by a pool of four threads instead of httplib's default queue.
        server_.new_task_queue = [] { return new httplib::ThreadPool(4); };
        server_.set_mount_point("/media", folder.string());
        server_.Get("/moved.mp4",
                    [redirectTarget](const httplib::Request&, httplib::Response& response) {
                        response.set_redirect(redirectTarget);
                    });
        // Bound and listening from here on: connections wait for the accepting thread.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind uses the port bound above, so url() already works when the constructor
        // returns.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // stop() makes listen_after_bind return. It must come before join, or join would wait forever.
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }

    foundation::Url url(const std::string& path) const {
        // The parse result is dereferenced unchecked, since a loopback address with a numeric port
        // and a path is expected to parse.
        return *foundation::Url::parse("http://127.0.0.1:" + std::to_string(port_) + path);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(NetworkPlayback, PlaysAMovieServedOverHttp) {
    const auto path = mediatest::makeTestPattern("clip.mp4");
    LocalServer server(path.parent_path(), mediatest::fileUrl(path).absoluteString());

    // The first picture read straight from the file is the reference, so the HTTP path has to
    // yield the same decoded pixels.
    const auto expected = mediatest::firstPicture(PlayerItem::make(mediatest::fileUrl(path)));
    auto item = PlayerItem::make(server.url("/media/clip.mp4"));
    EXPECT_EQ(mediatest::firstPicture(item), expected);
    EXPECT_EQ(item->status(), Status::readyToPlay);
    EXPECT_NEAR(item->duration(), 2.0, 0.05);
}

TEST(NetworkPlayback, FailsForWhatTheServerCannotServe) {
    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    const auto clip = mediatest::makeTestPattern("clip.mp4");
    LocalServer server(clip.parent_path(), mediatest::fileUrl(clip).absoluteString());
    const Case cases[] = {
        {"missing", "/media/gone.mp4", "404"},
        // Only http and https are ever read, also across redirects.
        {"redirect to a local file", "/moved.mp4", "Invalid argument"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto item = PlayerItem::make(server.url(testCase.path));
        // An empty first picture means nothing was decoded.
        EXPECT_TRUE(mediatest::firstPicture(item).empty());
        EXPECT_EQ(item->status(), Status::failed);
        ASSERT_TRUE(item->error());
        EXPECT_NE(item->error()->description.find(testCase.reason), std::string::npos)
            << item->error()->description;
    }
}

} // namespace
