/*
 * Checks that an analytics client configured from a written settings file keeps every event that
 * four global queues log at the same time. All 200 events carry distinct ids, and each must appear
 * both in memory and as a whole JSON line in the events file.
 */
#include "dispatch/Group.h"
#include "dispatch/Queue.h"
#include "foundation/FileIO.h"
#include "services/AnalyticsClient.h"
#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace {

TEST(AnalyticsClientThreads, EventsFromManyQueuesAreAllKeptAndWrittenWhole) {
    const auto folder = testsupport::caseFolder();
    ASSERT_TRUE(
        foundation::writeAtomically(folder / "analytics.json", R"({"app_id": "demo"})").ok());
    services::AnalyticsClient client(folder / "events.jsonl");
    ASSERT_TRUE(client.configure(folder / "analytics.json").ok());

    constexpr int queues = 4;
    constexpr int eventsPerQueue = 50;
    dispatch::Group group;
    for (int queue = 0; queue < queues; ++queue)
        group.async(dispatch::Queue::global(), [&client, queue] {
            for (int event = 0; event < eventsPerQueue; ++event)
                client.logEvent("event", {{"id", std::to_string(queue * eventsPerQueue + event)}});
        });
    // Waits for all four blocks with a limit of 30; a timeout fails the test before the counts are
    // read.
    ASSERT_TRUE(group.wait(30));

    EXPECT_EQ(client.loggedEvents().size(), size_t{queues * eventsPerQueue});
    std::set<std::string> written;
    std::ifstream file(folder / "events.jsonl");
    for (std::string line; std::getline(file, line);)
        written.insert(nlohmann::json::parse(line)["parameters"]["id"].get<std::string>());
    EXPECT_EQ(written.size(), size_t{queues * eventsPerQueue});
}

} // namespace
