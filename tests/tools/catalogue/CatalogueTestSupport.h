#pragma once

#include "catalogue/Server.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace catalogue::testing {

// The catalogue the build generated (tools/catalogue/generate).
std::filesystem::path catalogueFolder();

// Its catalogue.json as written.
const nlohmann::json& catalogueIndex();

std::string fileContents(const std::filesystem::path& path);

// A catalogue server on a free loopback port for each test, and a client that talks to it.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;

    httplib::Result get(const std::string& target, const httplib::Headers& headers = {});
    // GETs an API target, expects a 200 with a JSON body and returns the body.
    nlohmann::json getJson(const std::string& target);
    // The ids of a page's "data" items, in order.
    static std::vector<std::string> idsOf(const nlohmann::json& page);

    Server server;
};

} // namespace catalogue::testing
