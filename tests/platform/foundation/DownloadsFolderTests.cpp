/*
 * Tests DownloadsFolder. It names a file's extension from its leading bytes and numbers clashing
 * names. It reads the download entry of user-dirs.dirs text and finds the folder in this order: an
 * absolute XDG_DOWNLOAD_DIR, then user-dirs.dirs in the config home, then Downloads under HOME.
 * save creates the folder, writes the exact bytes under the first free name for their extension,
 * and leaves nothing behind when it fails. Each test works in its own case folder.
 */
#include "foundation/DownloadsFolder.h"
#include "foundation/FileIO.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace foundation {
namespace {

namespace fs = std::filesystem;
using testsupport::ScopedEnv;

std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// On a failed read, returns a marker that carries the error, so a failing comparison shows why.
std::string contents(const fs::path& file) {
    auto read = readFile(file);
    return read ? *read : "<unreadable: " + read.error().description + ">";
}

// Names only, one level deep; used to check that no temporary or extra file is left.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(DownloadsFolder, NamesTheExtensionByTheSignature) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
    };
    // Only a complete signature counts: a shorter prefix, one at the wrong offset, plain text or
    // empty input all give bin. Cases with embedded zero bytes build the string with an explicit
    // length, because a C string would end at the first zero.
    const Case cases[] = {
        {"GIF89a", "GIF89a\x01\x00", "gif"},
        {"GIF87a", "GIF87a", "gif"},
        {"GIF without version", "GIF8", "bin"},
        {"mp4 box",
         std::string("\0\0\0\x18"
                     "ftypisom",
                     12),
         "mp4"},
        {"ftyp not at offset 4", "ftypisom....", "bin"},
        {"jpeg", "\xFF\xD8\xFF\xE0", "jpg"},
        {"two jpeg bytes", "\xFF\xD8", "bin"},
        {"png", std::string("\x89PNG\r\n\x1A\n\0\0", 10), "png"},
        {"png cut short", "\x89PNG\r\n", "bin"},
        {"text", "hello", "bin"},
        {"empty", "", "bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadsFolder::fileExtension(bytesOf(c.bytes)), c.extension);
    }
}

TEST(DownloadsFolder, NumbersTheNameFromTheSecondOn) {
    // The first file takes the bare name; from the second on, the number goes in parentheses
    // before the extension.
    EXPECT_EQ(DownloadsFolder::fileName("gif", 1), "varnelo.gif");
    EXPECT_EQ(DownloadsFolder::fileName("gif", 2), "varnelo (2).gif");
    EXPECT_EQ(DownloadsFolder::fileName("bin", 13), "varnelo (13).bin");
}

TEST(DownloadsFolder, ReadsTheDownloadEntryOfUserDirs) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<fs::path> folder;
    };
    // Rules shown by these cases: $HOME is replaced only as a whole word, so $HOMEWARD is not.
    // Spaces around = are allowed and escaped quotes are unescaped. A later absolute entry wins.
    // Relative, commented, unquoted and unterminated entries are ignored, and none of them hides
    // an earlier valid entry.
    const Case cases[] = {
        {"home relative", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n",
         fs::path("/home/ann/Downloads")},
        {"absolute", "XDG_DOWNLOAD_DIR=\"/data/dl\"", fs::path("/data/dl")},
        {"home itself", "XDG_DOWNLOAD_DIR=\"$HOME\"", fs::path("/home/ann")},
        {"among others and comments",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "  XDG_DOWNLOAD_DIR = \"$HOME/Téléchargements\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         fs::path("/home/ann/Téléchargements")},
        {"escaped quote", "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"files\\\"\"",
         fs::path("/home/ann/My \"files\"")},
        {"later entry wins", "XDG_DOWNLOAD_DIR=\"/first\"\nXDG_DOWNLOAD_DIR=\"/second\"\n",
         fs::path("/second")},
        {"relative ignored", "XDG_DOWNLOAD_DIR=\"Downloads\"", std::nullopt},
        {"relative does not hide an earlier one",
         "XDG_DOWNLOAD_DIR=\"/kept\"\nXDG_DOWNLOAD_DIR=\"relative\"", fs::path("/kept")},
        {"another variable of home", "XDG_DOWNLOAD_DIR=\"$HOMEWARD/x\"", std::nullopt},
        {"commented out", "# XDG_DOWNLOAD_DIR=\"/nope\"", std::nullopt},
        {"unquoted", "XDG_DOWNLOAD_DIR=/nope", std::nullopt},
        {"unterminated", "XDG_DOWNLOAD_DIR=\"/nope", std::nullopt},
        {"other entry only", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DownloadsFolder::parseUserDirs(c.text, "/home/ann"), c.folder);
    }
}

TEST(DownloadsFolder, PrefersTheVariableThenUserDirsThenHome) {
    const fs::path root = testsupport::caseFolder();
    fs::create_directories(root / "config");
    // The config file points the download folder at Fetched under HOME.
    ASSERT_TRUE(
        writeAtomically(root / "config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n")
            .ok());
    ScopedEnv home("HOME", (root / "ann").string());
    ScopedEnv config("XDG_CONFIG_HOME", (root / "config").string());
    {
        ScopedEnv variable("XDG_DOWNLOAD_DIR", (root / "chosen").string());
        // An absolute variable wins over the config file.
        EXPECT_EQ(DownloadsFolder::path(), root / "chosen");
    }
    ScopedEnv relative("XDG_DOWNLOAD_DIR", "relative/dl");
    EXPECT_EQ(DownloadsFolder::path(), root / "ann" / "Fetched")
        << "a relative variable is ignored";
    {
        ScopedEnv otherConfig("XDG_CONFIG_HOME", (root / "nothing-here").string());
        // With no user-dirs.dirs in the config home, the folder falls back to Downloads under
        // HOME.
        EXPECT_EQ(DownloadsFolder::path(), root / "ann" / "Downloads");
    }
    ScopedEnv relativeConfig("XDG_CONFIG_HOME", "config");
    fs::create_directories(root / "ann" / ".config");
    ASSERT_TRUE(writeAtomically(root / "ann" / ".config" / "user-dirs.dirs",
                                "XDG_DOWNLOAD_DIR=\"/from/home/config\"\n")
                    .ok());
    // A relative XDG_CONFIG_HOME is ignored, so the file under HOME's .config is read instead.
    EXPECT_EQ(DownloadsFolder::path(), "/from/home/config")
        << "a relative config home falls back to ~/.config";
}

class DownloadsSaveTest : public ::testing::Test {
protected:
    fs::path folder = testsupport::caseFolder() / "Downloads";
    // Declared after folder so that folder is already built when this initializer reads it;
    // members initialize in declaration order. The variable stays set for the fixture's lifetime.
    ScopedEnv env{"XDG_DOWNLOAD_DIR", folder.string()};

    fs::path save(std::string_view bytes) {
        auto saved = DownloadsFolder::save(bytesOf(bytes));
        EXPECT_TRUE(saved.hasValue()) << saved.error().description;
        // On failure the EXPECT above reports the error, and the empty path makes the caller's
        // comparison fail too.
        return saved ? *saved : fs::path{};
    }
};

TEST_F(DownloadsSaveTest, MakesTheMissingFolderAndWritesTheExactBytes) {
    ASSERT_FALSE(fs::exists(folder));
    std::string gif = "GIF89a";
    // The zero and high bytes check that the file holds the exact bytes written.
    gif += std::string("\0\x01\xFF", 3);
    EXPECT_EQ(save(gif), folder / "varnelo.gif");
    EXPECT_EQ(contents(folder / "varnelo.gif"), gif);
    EXPECT_EQ(entries(folder), std::set<std::string>{"varnelo.gif"}) << "no temporary file left";
}

TEST_F(DownloadsSaveTest, NumbersAClashAndKeepsTheEarlierFiles) {
    EXPECT_EQ(save("GIF89a first"), folder / "varnelo.gif");
    EXPECT_EQ(save("GIF89a second"), folder / "varnelo (2).gif");
    // Each extension is numbered on its own, so the first jpeg takes the bare name.
    EXPECT_EQ(save("\xFF\xD8\xFF jpeg"), folder / "varnelo.jpg") << "each extension counts alone";
    EXPECT_EQ(save("GIF89a third"), folder / "varnelo (3).gif");
    EXPECT_EQ(contents(folder / "varnelo.gif"), "GIF89a first");
    EXPECT_EQ(contents(folder / "varnelo (2).gif"), "GIF89a second");
    EXPECT_EQ(contents(folder / "varnelo (3).gif"), "GIF89a third");
    // Three gif files and one jpg file, and nothing else.
    EXPECT_EQ(entries(folder).size(), 4U);
}

TEST_F(DownloadsSaveTest, AFolderInTheWayFailsAndLeavesNothing) {
    const fs::path parent = folder.parent_path();
    // A regular file sits where the Downloads folder should be.
    ASSERT_TRUE(writeAtomically(folder, "a file, not a folder").ok());
    auto saved = DownloadsFolder::save(bytesOf("GIF89a"));
    ASSERT_FALSE(saved.hasValue());
    EXPECT_FALSE(saved.error().description.empty());
    // The failed save created nothing beside the file, and below it the file keeps its contents.
    EXPECT_EQ(entries(parent), std::set<std::string>{"Downloads"});
    EXPECT_EQ(contents(folder), "a file, not a folder");

    // A folder below that file cannot be created either, so this save also fails without leaving
    // anything.
    ScopedEnv below("XDG_DOWNLOAD_DIR", (folder / "below").string());
    EXPECT_FALSE(DownloadsFolder::save(bytesOf("GIF89a")).hasValue());
    EXPECT_EQ(entries(parent), std::set<std::string>{"Downloads"});
}

} // namespace
} // namespace foundation
