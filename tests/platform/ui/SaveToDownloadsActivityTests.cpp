/*
 * Drives the share sheet's Save to Downloads row the way a tap would and checks the files it
 * leaves. Each case points XDG_DOWNLOAD_DIR at its own folder, so names and clashes are seen in
 * isolation. The saved file's extension follows the leading bytes of the first byte item, with a
 * fallback when they match no listed kind. A name already taken gets a numbered suffix. A failed
 * write reports false through the completion handler and prints one console line.
 */
#include "dispatch/Clock.h"
#include "foundation/Console.h"
#include "foundation/FileIO.h"
#include "support/TestSupport.h"
#include "support/UiSupport.h"
#include "ui/ActivityViewController.h"
#include "ui/InputDriver.h"
#include "ui/SaveToDownloadsActivity.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <set>

namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;

// One call of the sheet's completion handler: the chosen activity type and whether it finished.
struct Closed {
    std::optional<std::string> type;
    bool completed = false;
};

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// A screen presenting a share sheet for the items, whose "Save to Downloads" row the test taps
// as a person would; downloads go to a folder of the case's own.
class SaveToDownloadsTest : public ::testing::Test {
protected:
    fs::path folder = testsupport::caseFolder() / "Downloads";
    // Declared after folder, which it reads when it is constructed.
    ScopedEnv downloads{"XDG_DOWNLOAD_DIR", folder.string()};
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<ui::ViewController> screen = ui::ViewController::make();
    std::vector<Closed> closed;

    void SetUp() override { testsupport::showInWindow(*window, screen); }

    // Presents a sheet for the items, taps "Save to Downloads" and waits for the sheet to close.
    void saveThroughTheSheet(std::vector<ui::ActivityItem> items) {
        auto sheet = ui::ActivityViewController::make(std::move(items), {});
        sheet->completionWithItemsHandler = [this](std::optional<std::string> type, bool done) {
            closed.push_back({std::move(type), done});
        };
        screen->present(sheet, true);
        // Moves the clock past the presentation transition before the row is looked up and tapped.
        dispatch::advance(ui::ViewController::transitionDuration);
        ui::InputDriver driver(window);
        // On failure, the driver's dump is printed to show what was on screen.
        ASSERT_TRUE(driver.tap(*sheet->panel()->viewWithIdentifier("Save to Downloads")))
            << driver.dump();
        const size_t before = closed.size();
        // Allows up to 100 rounds of settling plus one transition each for the handler to fire. A
        // save that never finishes then fails the test instead of hanging it.
        for (int turn = 0; turn < 100 && closed.size() == before; ++turn) {
            ASSERT_TRUE(testsupport::waitUntilSettled());
            dispatch::advance(ui::ViewController::transitionDuration);
        }
        // Exactly one more close must have been recorded, and the sheet must no longer be
        // presented.
        ASSERT_EQ(closed.size(), before + 1);
        EXPECT_FALSE(screen->presentedViewController());
    }
};

TEST_F(SaveToDownloadsTest, WritesTheFirstBytesUnderTheNameOfTheirSignature) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* file;
    };
    // Each case pairs leading bytes with the file name the save should produce, as the case names
    // say. The std::string constructor with an explicit length keeps embedded zero bytes that a
    // plain literal would cut off.
    const Case cases[] = {
        {"gif", "GIF89a\x01\x02", "varnelo.gif"},
        {"mp4",
         std::string("\0\0\0\x20"
                     "ftypisom",
                     12),
         "varnelo.mp4"},
        {"jpeg", "\xFF\xD8\xFF\xDB", "varnelo.jpg"},
        {"png", std::string("\x89PNG\r\n\x1A\n\0", 9), "varnelo.png"},
        {"anything else", "plain", "varnelo.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The caption string and the later byte item are not written; only the first byte item is
        // saved.
        saveThroughTheSheet({std::string("a caption"), bytesOf(c.bytes), bytesOf("GIF89a later")});
        ASSERT_FALSE(closed.empty());
        EXPECT_EQ(closed.back().type, ui::SaveToDownloadsActivity::type);
        EXPECT_TRUE(closed.back().completed);
        auto written = foundation::readFile(folder / c.file);
        ASSERT_TRUE(written.hasValue()) << written.error().description;
        EXPECT_EQ(*written, c.bytes);
    }
    // Each case produced a differently named file, so the folder holds exactly one per case.
    EXPECT_EQ(entries(folder).size(), std::size(cases));
}

// The second and third saves under a taken name get the suffixes (2) and (3), and the earlier
// files keep their contents.
TEST_F(SaveToDownloadsTest, NumbersAClashKeepingTheEarlierFiles) {
    saveThroughTheSheet({bytesOf("GIF89a one")});
    saveThroughTheSheet({bytesOf("GIF89a two")});
    saveThroughTheSheet({bytesOf("GIF89a three")});
    EXPECT_EQ(entries(folder),
              (std::set<std::string>{"varnelo.gif", "varnelo (2).gif", "varnelo (3).gif"}));
    EXPECT_EQ(*foundation::readFile(folder / "varnelo.gif"), "GIF89a one");
    EXPECT_EQ(*foundation::readFile(folder / "varnelo (2).gif"), "GIF89a two");
    EXPECT_EQ(*foundation::readFile(folder / "varnelo (3).gif"), "GIF89a three");
}

TEST_F(SaveToDownloadsTest, AFailedWriteReportsFalseWithTheReasonAndLeavesNothing) {
    // A regular file sits where the downloads folder should be, so the save cannot write into a
    // folder there.
    ASSERT_TRUE(foundation::writeAtomically(folder, "a file where the folder should be").ok());
    foundation::Console::Capture console;
    saveThroughTheSheet({bytesOf("GIF89a")});
    ASSERT_EQ(closed.size(), 1U);
    EXPECT_EQ(closed[0].type, ui::SaveToDownloadsActivity::type);
    EXPECT_FALSE(closed[0].completed);
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(lines[0].starts_with("Save to Downloads failed: ")) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("Save to Downloads failed: ").size()) << lines[0];
    // Nothing was created beside it, and the file keeps its original text.
    EXPECT_EQ(entries(folder.parent_path()), std::set<std::string>{"Downloads"});
    EXPECT_EQ(*foundation::readFile(folder), "a file where the folder should be");
}

} // namespace
