/*
 * Gives catalogue tests the generated catalogue's folder and parsed index, and a fixture that
 * starts a Server on that catalogue before each test and queries it over HTTP.
 */
#include "CatalogueTestSupport.h"

#include <fstream>
#include <iterator>

namespace catalogue::testing {

std::filesystem::path catalogueFolder() {
    return VARNELO_CATALOGUE_DIR;
}

const nlohmann::json& catalogueIndex() {
    // Parsed once on first use and shared by every later call.
    static const nlohmann::json index = [] {
        std::ifstream input(catalogueFolder() / "catalogue.json");
        return nlohmann::json::parse(input);
    }();
    return index;
}

std::string fileContents(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

void ServerTest::SetUp() {
    const auto status = server.start(catalogueFolder());
    // A fatal failure in SetUp means the test body does not run.
    ASSERT_TRUE(status.ok()) << status.error().description;
}

httplib::Result ServerTest::get(const std::string& target, const httplib::Headers& headers) {
    httplib::Client client(server.baseUrl());
    client.set_read_timeout(std::chrono::seconds(60));
    return client.Get(target, headers);
}

nlohmann::json ServerTest::getJson(const std::string& target) {
    const auto result = get(target);
    // On a transport failure the test fails and a null JSON value comes back; a reply that is not
    // JSON throws from parse.
    if (!result) {
        ADD_FAILURE() << target << ": " << httplib::to_string(result.error());
        return nlohmann::json();
    }
    EXPECT_EQ(result->status, 200) << target;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << target;
    return nlohmann::json::parse(result->body);
}

std::vector<std::string> ServerTest::idsOf(const nlohmann::json& page) {
    std::vector<std::string> ids;
    for (const auto& item : page.at("data"))
        ids.push_back(item.at("id").get<std::string>());
    return ids;
}

} // namespace catalogue::testing
