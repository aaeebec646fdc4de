#include "foundation/Uuid.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace foundation {
namespace {

TEST(Uuid, WritesUppercaseVersionFourText) {
    const std::regex format("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (int i = 0; i < 100; ++i) {
        const std::string text = Uuid().uuidString();
        EXPECT_TRUE(std::regex_match(text, format)) << text;
    }
}

TEST(Uuid, NeverRepeats) {
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i)
        seen.insert(Uuid().uuidString());
    EXPECT_EQ(seen.size(), 10000u);
}

} // namespace
} // namespace foundation
