/*
 * Tests AnalyticsClient: it is configured from the app's own file or from a given JSON file that
 * must hold a non-empty string app_id, and a failed configure keeps the last good app id. Every
 * logged event is kept in memory, but only events logged after configuration are written to the
 * events file, one JSON object per line with app_id, name, parameters and a numeric time. The test
 * class gives each test its own folder and client, and reads the written lines back as JSON.
 */
#include "foundation/FileIO.h"
#include "services/AnalyticsClient.h"
#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using services::AnalyticsClient;
using services::AnalyticsEvent;

// Members are initialised in declaration order, so folder and eventsFile exist before client is
// built from eventsFile.
class AnalyticsClientTest : public ::testing::Test {
protected:
    std::filesystem::path folder = testsupport::caseFolder();
    std::filesystem::path eventsFile = folder / "Analytics" / "events.jsonl";
    AnalyticsClient client{eventsFile};

    // Every call writes the same analytics.json, so each case replaces the file written by the one
    // before it.
    std::filesystem::path writeConfiguration(const std::string& text) {
        std::filesystem::create_directories(folder);
        const auto file = folder / "analytics.json";
        EXPECT_TRUE(foundation::writeAtomically(file, text).ok());
        return file;
    }

    // A file that does not exist yields no lines; a line that is not JSON makes
    // nlohmann::json::parse throw, which fails the test.
    std::vector<nlohmann::json> writtenLines() const {
        std::vector<nlohmann::json> lines;
        std::ifstream file(eventsFile);
        for (std::string line; std::getline(file, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
};

TEST_F(AnalyticsClientTest, ConfiguresFromTheAppsOwnFile) {
    // Called without a file, configure reads the app's own configuration.
    ASSERT_TRUE(client.configure().ok());
    EXPECT_EQ(client.appId(), "varnelo-desktop");
}

TEST_F(AnalyticsClientTest, RefusesConfigurationsWithoutAnAppIdAndKeepsTheLastGoodOne) {
    ASSERT_TRUE(client.configure(writeConfiguration(R"({"app_id": "first"})")).ok());
    struct Case {
        const char* name;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"missing file", std::nullopt},          {"not JSON", "app_id = second"},
        {"no app_id", R"({"app": "second"})"},   {"empty app_id", R"({"app_id": ""})"},
        {"app_id not text", R"({"app_id": 2})"}, {"not an object", R"(["app_id", "second"])"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto file =
            testCase.text ? writeConfiguration(*testCase.text) : folder / "absent.json";
        const auto status = client.configure(file);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.error().description.empty());
        EXPECT_EQ(client.appId(), "first");
    }
}

TEST_F(AnalyticsClientTest, KeepsEveryEventAndWritesOneJsonLineEachOnceConfigured) {
    // Logged before configure: kept in loggedEvents but not written, so written line i matches
    // expected[i + 1].
    client.logEvent("app_started", {});
    ASSERT_TRUE(client.configure(writeConfiguration(R"({"app_id": "demo"})")).ok());
    client.logEvent("gif_shared", {{"gif_title", "Happy Dance"}});
    // An empty parameter value is kept and written as it is.
    client.logEvent("gif_downloaded", {{"gif_title", ""}});

    const std::vector<AnalyticsEvent> expected = {
        {"app_started", {}},
        {"gif_shared", {{"gif_title", "Happy Dance"}}},
        {"gif_downloaded", {{"gif_title", ""}}},
    };
    EXPECT_EQ(client.loggedEvents(), expected);

    const auto lines = writtenLines();
    ASSERT_EQ(lines.size(), 2u) << "an event logged before configuration is not written";
    for (size_t index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(lines[index]["app_id"], "demo");
        EXPECT_EQ(lines[index]["name"], expected[index + 1].name);
        const auto parameters =
            lines[index]["parameters"].get<std::map<std::string, std::string>>();
        EXPECT_EQ(parameters, expected[index + 1].parameters);
        // The written time is only checked to be a number, not compared with a value.
        EXPECT_TRUE(lines[index]["time"].is_number());
    }
}

TEST_F(AnalyticsClientTest, WritesAValidLineForATitleThatIsNotUtf8) {
    ASSERT_TRUE(client.configure(writeConfiguration(R"({"app_id": "demo"})")).ok());
    // The byte 0xE9 on its own is not valid UTF-8, yet the written line must still parse as JSON.
    client.logEvent("gif_opened", {{"gif_title", "caf\xe9"}});

    const auto lines = writtenLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "gif_opened");
    // In memory the parameter keeps its original bytes.
    EXPECT_EQ(client.loggedEvents().at(0).parameters.at("gif_title"), "caf\xe9");
}

// The shared client writes into <sandbox>/Library/Analytics/events.jsonl.
TEST_F(AnalyticsClientTest, SharedClientWritesIntoTheSandboxLibrary) {
    EXPECT_EQ(AnalyticsClient::shared().eventsFile(),
              testsupport::sandbox() / "Library" / "Analytics" / "events.jsonl");
}

} // namespace
