/*
 * Checks readLocalFile against a table of addresses built in a fresh case folder: a ten-byte file,
 * an empty file, a symbolic link to the ten-byte file, a named pipe, and a file one byte past
 * net::wholeBodyLimit. Each case parses its address into a Url, reads it with the case's limit,
 * and expects either the exact bytes or a failure. When a read fails unexpectedly, the error's
 * description is printed.
 */
#include "Varnelo/media/MediaRead.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using varnelo::readLocalFile;

void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(LocalFileRead, ReadsOnlyRegularLocalFilesWithinTheLimit) {
    const auto folder = testsupport::caseFolder();
    write(folder / "ten.bin", "0123456789");
    write(folder / "empty.bin", "");
    std::filesystem::create_symlink(folder / "ten.bin", folder / "link.bin");
    // mkfifo returns 0 on success. The pipe is not a regular file, so reading it must fail.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const auto sparse = folder / "sparse.bin";
    std::ofstream(sparse).close();
    // resize_file grows the empty file without writing any data, so its size alone (wholeBodyLimit
    // + 1) must make the read fail.
    std::filesystem::resize_file(sparse, net::wholeBodyLimit + 1);

    struct Case {
        const char* name;
        std::string address;
        net::ReadLimit limit;
        std::optional<std::string> expected;
    };
    const auto file = [&](const char* name) {
        return foundation::Url::fileUrl(folder / name).absoluteString();
    };
    // The ten-byte file succeeds with a limit of {10} and fails with {9}, so the limit is
    // inclusive. The other cases use the default limit {}.
    const Case cases[] = {
        {"a file", file("ten.bin"), {}, "0123456789"},
        {"an empty file", file("empty.bin"), {}, ""},
        {"a link to a file", file("link.bin"), {}, "0123456789"},
        {"exactly the limit", file("ten.bin"), {10}, "0123456789"},
        {"one byte over the limit", file("ten.bin"), {9}, std::nullopt},
        {"over the whole-body limit", file("sparse.bin"), {}, std::nullopt},
        {"a missing file", file("missing.bin"), {}, std::nullopt},
        {"a folder", foundation::Url::fileUrl(folder).absoluteString(), {}, std::nullopt},
        {"a pipe", file("pipe"), {}, std::nullopt},
        {"a web address", "http://127.0.0.1:9/ten.bin", {}, std::nullopt},
        {"a relative address", "ten.bin", {}, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto url = foundation::Url::parse(test.address);
        // Every address must parse, including the web and relative ones, so their failures come
        // from readLocalFile and not from parsing.
        ASSERT_TRUE(url);
        const auto read = readLocalFile(*url, test.limit);
        ASSERT_EQ(read.hasValue(), test.expected.has_value())
            << (read ? "" : read.error().description);
        // Dereferencing expected is valid here because the assertion above matched its presence to
        // the read's.
        if (read) {
            EXPECT_EQ(*read, *test.expected);
        }
    }
}

} // namespace
