/*
 * Checks how the catalogue server starts and stops, using separate Server instances instead of a
 * shared fixture. The tests cover binding a chosen port, refusing a busy port, a missing catalogue
 * or a second start, freeing the port on stop, and serving many clients at once.
 */
#include "CatalogueTestSupport.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>

namespace catalogue::testing {
namespace {

TEST(CatalogueServerLifecycle, ServesOnTheGivenPortAndClosesItOnStop) {
    // A free loopback port, so the test can check that the server binds exactly the one it was
    // given.
    const int port = testsupport::unusedLoopbackPort();
    Server server;
    ASSERT_TRUE(server.start(catalogueFolder(), port).ok());
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(port));

    httplib::Client client("127.0.0.1", port);
    const auto answered = client.Get("/v1/trending/searches?api_key=k");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);

    server.stop();
    EXPECT_EQ(server.port(), 0);
    EXPECT_EQ(server.baseUrl(), "");
    // A fresh client on the old port must get no response once the server has stopped.
    httplib::Client after("127.0.0.1", port);
    EXPECT_FALSE(after.Get("/v1/trending/searches?api_key=k"));
}

TEST(CatalogueServerLifecycle, StartFailsWithoutACatalogueOrAPort) {
    Server running;
    ASSERT_TRUE(running.start(catalogueFolder()).ok());

    struct Case {
        std::string name;
        std::filesystem::path folder;
        int port;
    };
    const Case cases[] = {
        {"missing catalogue", testsupport::sandbox() / "no-catalogue", 0},
        {"port in use", catalogueFolder(), running.port()},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Server server;
        const auto status = server.start(test.folder, test.port);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.error().description.empty());
        // A failed start must leave the server without a port.
        EXPECT_EQ(server.port(), 0);
    }
}

TEST(CatalogueServerLifecycle, StartingTwiceFailsAndTheFirstKeepsServing) {
    Server server;
    ASSERT_TRUE(server.start(catalogueFolder()).ok());
    const int port = server.port();
    EXPECT_FALSE(server.start(catalogueFolder()).ok());
    EXPECT_EQ(server.port(), port);
    httplib::Client client(server.baseUrl());
    EXPECT_TRUE(client.Get("/v1/gifs/categories?api_key=k"));
}

TEST(CatalogueServerLifecycle, ServesMediaWhileAnsweringManyRequestsAtOnce) {
    Server server;
    ASSERT_TRUE(server.start(catalogueFolder()).ok());
    const std::string whole = fileContents(catalogueFolder() / "media/vn05orbit/original.gif");
    std::vector<std::thread> clients;
    // Atomic because all sixteen threads may increment it at once; the test needs every one of
    // them to succeed.
    std::atomic<int> sound{0};
    for (int index = 0; index < 16; ++index)
        clients.emplace_back([&, index] {
            httplib::Client client(server.baseUrl());
            // Even indexes fetch a GIF and must match its bytes; odd ones ask for trending at
            // offset index*30, so index 3 asks for offset 90, and they only need status 200.
            const auto result = index % 2 == 0 ? client.Get("/media/vn05orbit/original.gif")
                                               : client.Get("/v1/gifs/trending?api_key=k&offset=" +
                                                            std::to_string(index * 30));
            if (result && result->status == 200 && (index % 2 != 0 || result->body == whole))
                ++sound;
        });
    for (auto& thread : clients)
        thread.join();
    EXPECT_EQ(sound, 16);
}

} // namespace
} // namespace catalogue::testing
