/*
 * Tests the atomic write, the bounded read, the existence check, file removal and the
 * first-free-name write against a fresh folder for each case. Each test checks both the returned
 * Status or value and what is left on disk. The fixture lists the folder's entries so a test can
 * assert that no temporary file survives a success or a failure. A helper watches the folder for
 * creation events while a write runs, which reveals the names of temporaries that are already gone
 * when the write returns. The temporary-name predicate is also checked against look-alike names
 * that must not match.
 */
#include "foundation/FileIO.h"
#include "foundation/SystemError.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace foundation {
namespace {

namespace fs = std::filesystem;

// The names made in the folder while `write` ran, in order.
std::vector<std::string> namesCreatedDuring(const fs::path& folder,
                                            const std::function<void()>& write) {
    // The descriptor is non-blocking, so the read loop ends once the queued events are drained:
    // read then returns -1 instead of waiting. Only IN_CREATE is watched, so a name that appears
    // in the folder by rename is not reported.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
    write();
    // The events are queued by the calls that made the names, before `write` returned.
    std::vector<std::string> names;
    // The buffer is aligned so each event can be read in place. Each event is a fixed header
    // followed by `len` bytes of padded name, so the offset advances by both parts.
    alignas(inotify_event) char buffer[16 * 1024];
    ssize_t length;
    // The loop stops when read returns 0 or -1; with IN_NONBLOCK an empty queue gives -1.
    while ((length = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            names.emplace_back(event->name);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return names;
}

// Each test gets its own folder from caseFolder(). entries() returns names in directory order,
// which is unspecified, so any comparison of more than one name must sort first.
class FileIOTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testsupport::caseFolder(); }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder_;
};

// The body holds a NUL byte followed by 200000 bytes of 0xFF, so a reader that stopped at NUL or
// lost high bytes would fail the equality. The single entry shows that no temporary file remains.
TEST_F(FileIOTest, ReadsBackWhatItWrote) {
    std::string bytes = "GIF89a";
    bytes.push_back('\0');
    bytes += std::string(200000, '\xff');
    const fs::path file = folder_ / "clip.gif";
    ASSERT_TRUE(writeAtomically(file, bytes).ok());
    auto read = readFile(file);
    ASSERT_TRUE(read.hasValue()) << read.error().description;
    EXPECT_EQ(*read, bytes);
    EXPECT_EQ(entries(), std::vector<std::string>{"clip.gif"});
}

// Shrinking the body from 10000 bytes to 5 and then to 0 shows the target is replaced whole: an
// overwrite in place would leave the old tail behind.
TEST_F(FileIOTest, ReplacesTheTargetWhole) {
    const fs::path file = folder_ / "state.json";
    ASSERT_TRUE(writeAtomically(file, std::string(10000, 'a')).ok());
    ASSERT_TRUE(writeAtomically(file, "short").ok());
    EXPECT_EQ(*readFile(file), "short");
    ASSERT_TRUE(writeAtomically(file, "").ok());
    EXPECT_EQ(*readFile(file), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"state.json"});

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared with
    // 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// A missing parent fails with the POSIX ENOENT code and its strerror text, and the write must not
// create the parent.
TEST_F(FileIOTest, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    const fs::path file = folder_ / "missing" / "a.mp4";
    Status status = writeAtomically(file, "bytes");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().domain, posixErrorDomain);
    EXPECT_EQ(status.error().code, ENOENT);
    EXPECT_EQ(status.error().description, "No such file or directory");
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    EXPECT_TRUE(entries().empty());
}

// The target is a non-empty directory, so renaming the temporary onto it fails. The directory and
// its child stay, and the temporary is removed.
TEST_F(FileIOTest, FailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
    const fs::path target = folder_ / "taken";
    fs::create_directories(target / "child");
    Status status = writeAtomically(target, "bytes");
    ASSERT_FALSE(status.ok());
    EXPECT_FALSE(status.error().description.empty());
    EXPECT_TRUE(fs::is_directory(target / "child"));
    EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
}

TEST_F(FileIOTest, AnyNameTheFolderAllowsIsWrittenAtomically) {
    struct Case {
        size_t length;
        std::optional<int> failure;
    };
    // Names of 248 and 255 bytes must succeed, and 256 must fail. 255 is the usual per-name limit
    // on Linux filesystems, so a temporary whose name grew with the target's name would fail at
    // these lengths; the short fixed form does not.
    const std::vector<Case> cases = {{248, std::nullopt}, {255, std::nullopt}, {256, ENAMETOOLONG}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name(c.length, 'n');
        Status status = writeAtomically(folder_ / name, "bytes");
        if (c.failure) {
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error(), systemError(*c.failure));
            // The message is built only when the check fails, and then the list is non-empty, so
            // front() is valid.
            EXPECT_TRUE(entries().empty()) << "the failed write left " << entries().front();
        } else {
            ASSERT_TRUE(status.ok()) << status.error().description;
            EXPECT_EQ(*readFile(folder_ / name), "bytes");
            EXPECT_EQ(entries(), std::vector<std::string>{name});
            // The written file is removed so the next case starts from an empty folder and its
            // single-entry check holds.
            fs::remove(folder_ / name);
        }
    }
}

// Each write runs twice under the watch. Every created name not in the kept list counts as a
// temporary, so two runs must give exactly two temporaries, both in the short form and different
// from each other.
TEST_F(FileIOTest, TemporaryFilesTakeTheShortFormAndFreshNames) {
    struct Case {
        const char* name;
        std::function<void()> write;
        std::vector<std::string> kept;
    };
    // The new-file case runs twice and keeps n1 and then n2, because the second run finds n1
    // taken.
    const auto numbered = [](int number) { return "n" + std::to_string(number); };
    const std::vector<Case> cases = {
        {"atomic write",
         [&] { ASSERT_TRUE(writeAtomically(folder_ / "a.mp4", "x").ok()); },
         {"a.mp4"}},
        {"new file",
         [&] { ASSERT_TRUE(writeNewFile(folder_, numbered, "x").hasValue()); },
         {"n1", "n2"}},
    };
    // regex_match must cover the whole name, so a temporary is exactly the 6-character prefix plus
    // 12 letters or digits, 18 characters in all.
    const std::regex shortForm(R"(\.%tmp-[A-Za-z0-9]{12})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> temporaries;
        for (int write = 0; write < 2; ++write) {
            for (const auto& made : namesCreatedDuring(folder_, c.write)) {
                if (std::find(c.kept.begin(), c.kept.end(), made) == c.kept.end())
                    temporaries.push_back(made);
            }
        }
        ASSERT_EQ(temporaries.size(), 2U);
        for (const auto& temporary : temporaries) {
            EXPECT_TRUE(std::regex_match(temporary, shortForm)) << temporary;
            EXPECT_TRUE(isTemporaryFileName(temporary)) << temporary;
        }
        EXPECT_NE(temporaries[0], temporaries[1]);
        auto left = entries();
        // The names are sorted because directory order is unspecified; each kept list is already
        // in sorted order.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.kept) << "no temporary file left";
        // The folder is emptied so the next case's watch and entry checks see only that case's own
        // names.
        testsupport::emptyFolder(folder_);
    }
}

// Only the exact form counts: a leading ".%tmp-" followed by exactly 12 ASCII letters or digits
// and nothing else. Percent-escaped dots, prefixes, suffixes, wrong lengths, other characters,
// unrelated files and the empty name are all rejected.
TEST(TemporaryFileName, TellsTheTemporaryFormFromEveryNameTheAppMakes) {
    struct Case {
        const char* name;
        bool temporary;
    };
    const std::vector<Case> cases = {
        {".%tmp-a1B2c3D4e5F6", true},
        {".%tmp-ZZZZZZZZZZZZ", true},
        {".%tmp-short", false},
        {".%tmp-a1B2c3D4e5F", false},
        {".%tmp-a1B2c3D4e5F6x", false},
        {".%tmp-a1B2c3D4e5F!", false},
        {".%tmp-a1B2c3D4e5F6.mp4", false},
        {"x.%tmp-a1B2c3D4e5F6", false},
        {"%2Etmp-a1B2c3D4e5F6", false},
        // The item id ".%tmp-a1B2c3D4e5F6" as a cache file and as a saved MP4.
        {".%25tmp-a1B2c3D4e5F6giphy.mp4", false},
        {".%25tmp-a1B2c3D4e5F6.mp4", false},
        {"default.realm-journal", false},
        // The form temporaries had before, which nothing makes any more.
        {".clip.mp4.Ab12Cd", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTemporaryFileName(c.name), c.temporary);
    }
}

// The check receives the temporary after the whole body has been written and before the rename. An
// error from the check stops the replacement and is returned unchanged, the temporary is removed,
// and the target keeps its earlier body.
TEST_F(FileIOTest, AChecksVerdictOnTheWrittenTemporaryDecidesWhetherItReplacesTheTarget) {
    const fs::path target = folder_ / "clip.mp4";
    ASSERT_TRUE(writeAtomically(target, "earlier").ok());
    struct Case {
        const char* name;
        bool accepted;
        const char* kept;
    };
    const Case cases[] = {
        {"refused", false, "earlier"},
        {"accepted", true, "later"},
    };
    // The refused case runs first, so the target still holds "earlier" when the accepted case
    // starts, and "later" afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<fs::path> checked;
        std::optional<std::string> seen;
        const Status status = writeAtomically(target, "later", [&](const fs::path& temporary) {
            checked = temporary;
            seen = *readFile(temporary);
            return c.accepted ? Status{} : Status{Error{"check", 7, "not wanted"}};
        });
        EXPECT_EQ(status.ok(), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(status.error().domain, "check");
            EXPECT_EQ(status.error().code, 7);
        }
        ASSERT_TRUE(checked);
        // The temporary lies in the target's own folder, which keeps the rename within one
        // filesystem.
        EXPECT_EQ(checked->parent_path(), folder_) << "beside the target, to be renamed";
        EXPECT_NE(*checked, target);
        EXPECT_EQ(seen, "later") << "the whole body, already written";
        EXPECT_EQ(*readFile(target), c.kept);
        EXPECT_EQ(entries(), std::vector<std::string>{"clip.mp4"}) << "no temporary left";
    }
}

// A missing path gives ENOENT, and reading a directory gives EISDIR. The whole error is compared
// with systemError(code), not just the code.
TEST_F(FileIOTest, ReportsTheSystemsErrorForAFailedRead) {
    struct Case {
        const char* name;
        fs::path path;
        int code;
    };
    const std::vector<Case> cases = {
        {"missing", folder_ / "nothing-here", ENOENT},
        {"folder", folder_, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = readFile(c.path);
        ASSERT_FALSE(read.hasValue());
        EXPECT_EQ(read.error(), systemError(c.code));
    }
}

// A 10-byte file reads with a limit of 10 and fails with EFBIG at a limit of 9, judged by its
// size. A generated file reports size 0 but yields more than 16 bytes, so the limit must also hold
// for the bytes actually read.
TEST_F(FileIOTest, ALimitedReadRefusesWhatIsLongerThanTheLimit) {
    const fs::path file = folder_ / "ten.bin";
    ASSERT_TRUE(writeAtomically(file, "0123456789"));
    // Its size says 0, yet reading it gives far more than a few bytes.
    const fs::path generated = "/proc/self/status";
    struct Case {
        const char* name;
        fs::path path;
        std::optional<std::uintmax_t> limit;
        bool reads;
    };
    const std::vector<Case> cases = {
        {"no limit", file, std::nullopt, true},
        {"exactly the limit", file, 10, true},
        {"one byte over by its size", file, 9, false},
        {"over by what is read", generated, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = readFile(c.path, c.limit);
        ASSERT_EQ(read.hasValue(), c.reads);
        if (c.reads) {
            EXPECT_EQ(*read, "0123456789");
        } else {
            EXPECT_EQ(read.error(), systemError(EFBIG));
        }
    }
}

// fileExists is true for a folder as well as for a file. A second removal of the same file fails
// with ENOENT.
TEST_F(FileIOTest, TellsAndRemovesFiles) {
    const fs::path file = folder_ / "a.txt";
    EXPECT_FALSE(fileExists(file));
    ASSERT_TRUE(writeAtomically(file, "x").ok());
    EXPECT_TRUE(fileExists(file));
    EXPECT_TRUE(fileExists(folder_));
    ASSERT_TRUE(removeFile(file).ok());
    EXPECT_FALSE(fileExists(file));

    Status again = removeFile(file);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, ENOENT);
}

// n1 is taken, so the namer's second number gives n2, which is written and returned. n1 keeps its
// old body.
TEST_F(FileIOTest, NewFileTakesTheFirstFreeNameAndNeverReplaces) {
    ASSERT_TRUE(writeAtomically(folder_ / "n1", "old").ok());
    const auto name = [](int number) { return "n" + std::to_string(number); };
    auto written = writeNewFile(folder_, name, "new");
    ASSERT_TRUE(written.hasValue()) << written.error().description;
    EXPECT_EQ(*written, folder_ / "n2");
    EXPECT_EQ(*readFile(folder_ / "n1"), "old");
    EXPECT_EQ(*readFile(folder_ / "n2"), "new");
    EXPECT_EQ(entries().size(), 2U) << "no temporary file left";
}

// Every name the namer offers is taken, so it is asked exactly maximumNameNumber times before the
// write gives up with EEXIST and leaves nothing behind. A missing folder fails with ENOENT.
TEST_F(FileIOTest, NewFileFailsWhenNoNameIsFreeAndLeavesNothing) {
    ASSERT_TRUE(writeAtomically(folder_ / "taken", "old").ok());
    int asked = 0;
    auto written = writeNewFile(
        folder_,
        [&](int) {
            ++asked;
            return std::string("taken");
        },
        "new");
    ASSERT_FALSE(written.hasValue());
    EXPECT_EQ(written.error().code, EEXIST);
    EXPECT_EQ(asked, maximumNameNumber);
    EXPECT_EQ(entries(), std::vector<std::string>{"taken"});

    auto missing = writeNewFile(
        folder_ / "missing", [](int) { return std::string("x"); }, "new");
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().code, ENOENT);
}

} // namespace
} // namespace foundation
