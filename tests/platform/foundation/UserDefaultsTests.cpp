#include "foundation/Console.h"
#include "foundation/FileIO.h"
#include "foundation/Sandbox.h"
#include "foundation/UserDefaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace foundation {
namespace {

namespace fs = std::filesystem;

// Each case keeps its defaults in a folder of its own, so no case reads what another wrote.
class UserDefaultsTest : public ::testing::Test {
protected:
    fs::path file() const { return folder / "test-defaults.json"; }

    std::vector<std::string> preferenceFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    const fs::path folder = testsupport::caseFolder();
};

TEST_F(UserDefaultsTest, KeepsTypedValuesAcrossInstances) {
    {
        UserDefaults defaults(file());
        defaults.set("launchCount", 3);
        defaults.set("isFirstLaunch", false);
        defaults.set("lastPromptDate", 1714552200.25);
        defaults.set("lastSearch", "caf\xc3\xa9 & co");
        defaults.set("bigNumber", std::int64_t{1} << 40);
        defaults.set("removed", true);
        defaults.removeObject("removed");
    }
    UserDefaults reloaded(file());
    EXPECT_EQ(reloaded.objectForKey("launchCount"), UserDefaults::Value{std::int64_t{3}});
    EXPECT_EQ(reloaded.objectForKey("isFirstLaunch"), UserDefaults::Value{false});
    EXPECT_EQ(reloaded.objectForKey("lastPromptDate"), UserDefaults::Value{1714552200.25});
    EXPECT_EQ(reloaded.stringForKey("lastSearch"), "caf\xc3\xa9 & co");
    EXPECT_EQ(reloaded.integerForKey("bigNumber"), std::int64_t{1} << 40);
    EXPECT_EQ(reloaded.objectForKey("removed"), std::nullopt);
    EXPECT_EQ(preferenceFiles(), std::vector<std::string>{"test-defaults.json"});
}

TEST_F(UserDefaultsTest, ConvertsBetweenTypesAsThePlatformDoes) {
    UserDefaults defaults(file());
    defaults.set("int", 7);
    defaults.set("double", 2.75);
    defaults.set("true", true);
    defaults.set("numericText", "12");
    defaults.set("yes", "YES");
    defaults.set("word", "hello");

    struct Case {
        const char* key;
        std::int64_t integer;
        bool boolean;
        double real;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"int", 7, true, 7.0, "7"},
        {"double", 2, true, 2.75, "2.75"},
        {"true", 1, true, 1.0, "1"},
        {"numericText", 12, true, 12.0, "12"},
        {"yes", 0, true, 0.0, "YES"},
        {"word", 0, false, 0.0, "hello"},
        {"absent", 0, false, 0.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(defaults.integerForKey(c.key), c.integer);
        EXPECT_EQ(defaults.boolForKey(c.key), c.boolean);
        EXPECT_EQ(defaults.doubleForKey(c.key), c.real);
        EXPECT_EQ(defaults.stringForKey(c.key), c.text);
    }
}

TEST_F(UserDefaultsTest, StartsEmptyFromADamagedFileAndSaysSo) {
    ASSERT_TRUE(writeAtomically(file(), "{not json").ok());
    Console::Capture console;
    UserDefaults defaults(file());
    EXPECT_EQ(defaults.objectForKey("anything"), std::nullopt);
    ASSERT_EQ(console.lines().size(), 1u);

    defaults.set("key", 1);
    EXPECT_EQ(UserDefaults(file()).integerForKey("key"), 1);
}

TEST_F(UserDefaultsTest, KeepsValuesInMemoryWhenTheFileCannotBeWritten) {
    const fs::path blocked = folder / "blocked";
    fs::create_directories(blocked / "child");
    Console::Capture console;
    UserDefaults defaults(blocked);
    defaults.set("key", 5);
    EXPECT_EQ(defaults.integerForKey("key"), 5);
    EXPECT_EQ(console.lines().size(), 2u); // the failed read and the failed write
    EXPECT_EQ(preferenceFiles(), std::vector<std::string>{"blocked"});
}

TEST_F(UserDefaultsTest, StandardLivesInThePreferencesFolder) {
    UserDefaults::standard().set("standardKey", "value");
    EXPECT_EQ(UserDefaults::standardFile(), Sandbox::preferencesDirectory() / "defaults.json");
    EXPECT_EQ(UserDefaults(UserDefaults::standardFile()).stringForKey("standardKey"), "value");
}

} // namespace
} // namespace foundation
