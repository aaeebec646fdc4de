/*
 * Tests print. Each call writes one whole line to standard output, even from many threads at once.
 * A Console::Capture collects printed lines, empty ones included, only while it exists.
 */
#include "foundation/Console.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace foundation {
namespace {

TEST(Console, CaptureCollectsLinesWhileItLives) {
    std::vector<std::string> lines;
    {
        Console::Capture capture;
        print("first");
        print("");
        Console::print("third");
        // The lines are copied inside the scope, while the capture still lives.
        lines = capture.lines();
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third"}));

    Console::Capture later;
    EXPECT_TRUE(later.lines().empty());
}

TEST(Console, LinesFromManyThreadsArriveWhole) {
    Console::Capture capture;
    constexpr int threads = 8;
    constexpr int linesPerThread = 200;
    std::vector<std::thread> printers;
    for (int t = 0; t < threads; ++t)
        printers.emplace_back([t] {
            for (int i = 0; i < linesPerThread; ++i)
                print("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& printer : printers)
        printer.join();

    const auto lines = capture.lines();
    EXPECT_EQ(lines.size(), size_t{threads * linesPerThread});
    // Every printed line is unique, so a set as large as the list means no line was lost, merged
    // or split.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

TEST(Console, WritesWholeLinesToStandardOutput) {
    ::testing::internal::CaptureStdout();
    print("hello");
    print("world");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "hello\nworld\n");
}

} // namespace
} // namespace foundation
