/*
 * Checks how the catalogue server serves media files. Every rendition address on a trending page
 * must resolve to its file with the expected Content-Type and size. Byte ranges must give partial
 * content, paths that leave the media folder must be refused, and missing files must answer 404.
 */
#include "CatalogueTestSupport.h"

#include <gmock/gmock.h>

namespace catalogue::testing {
namespace {

using nlohmann::json;

using CatalogueMedia = ServerTest;

// Maps a file extension to the Content-Type the server is expected to send; any other extension
// gives an empty string.
std::string contentTypeFor(const std::string& address) {
    const auto extension = std::filesystem::path(address).extension().string();
    if (extension == ".mp4")
        return "video/mp4";
    if (extension == ".gif")
        return "image/gif";
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg")
        return "image/jpeg";
    if (extension == ".webp")
        return "image/webp";
    return "";
}

TEST_F(CatalogueMedia, EveryRenditionAddressServesItsFileAsOnDisk) {
    // Landscape, square and portrait items, whose renditions share files differently.
    const json page = getJson("/v1/gifs/trending?api_key=k&limit=4");
    const std::string mediaAddress = server.baseUrl() + "/media/";
    for (const auto& item : page.at("data")) {
        for (const auto& [key, rendition] : item.at("images").items()) {
            for (const auto* field : {"url", "mp4", "webp"}) {
                if (!rendition.contains(field))
                    continue;
                const auto address = rendition.at(field).get<std::string>();
                SCOPED_TRACE(key + " " + address);
                // Strips the base URL and /media/ prefix, leaving the path under the media folder,
                // which is used both to request the file and to read it from disk.
                const auto relative = address.substr(mediaAddress.size());
                const auto result = get("/media/" + relative);
                ASSERT_TRUE(result);
                EXPECT_EQ(result->status, 200);
                EXPECT_EQ(result->get_header_value("Content-Type"), contentTypeFor(address));
                EXPECT_TRUE(result->body == fileContents(catalogueFolder() / "media" / relative));
                // The url file's size sits in size and the others in mp4_size or webp_size; sizes
                // are text, so the byte count is compared as a decimal string.
                const std::string sizeField =
                    std::string(field) == "url" ? "size" : std::string(field) + "_size";
                EXPECT_EQ(rendition.at(sizeField), std::to_string(result->body.size()));
            }
        }
    }
}

TEST_F(CatalogueMedia, ByteRangesAnswerWithPartialContent) {
    const std::string path = "/media/vn01card/original.mp4";
    const std::string whole = fileContents(catalogueFolder() / "media/vn01card/original.mp4");
    // Ensures every range below lies inside the file.
    ASSERT_GT(whole.size(), 300u);
    struct Case {
        std::string range;
        std::string expected;
    };
    // Range ends are inclusive, so 0-99 is 100 bytes and 100-299 is 200; -50 asks for the last 50
    // bytes.
    const Case cases[] = {
        {"bytes=0-99", whole.substr(0, 100)},
        {"bytes=100-299", whole.substr(100, 200)},
        {"bytes=-50", whole.substr(whole.size() - 50)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.range);
        const auto result = get(path, {{"Range", test.range}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 206);
        EXPECT_TRUE(result->body == test.expected);
        EXPECT_TRUE(result->has_header("Content-Range"));
    }
}

TEST_F(CatalogueMedia, PathsOutsideTheMediaFolderAreRefused) {
    const std::string index = fileContents(catalogueFolder() / "catalogue.json");
    // Each path tries to reach catalogue.json or a system file from outside the media folder, in
    // plain, percent-encoded (either case) or doubled-slash form; each must answer something other
    // than 200 and must not return the index contents.
    const std::string paths[] = {
        "/media/../catalogue.json",
        "/media/%2e%2e/catalogue.json",
        "/media/vn01card/../../catalogue.json",
        "/media/vn01card/%2E%2E/%2E%2E/catalogue.json",
        "/media/..%2fcatalogue.json",
        "/media//etc/passwd",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        const auto result = get(path);
        ASSERT_TRUE(result);
        EXPECT_NE(result->status, 200);
        EXPECT_NE(result->body, index);
    }
}

TEST_F(CatalogueMedia, MissingFilesAreNotFound) {
    // A missing file inside a known item folder, and a folder that does not exist.
    for (const std::string path : {"/media/vn01card/nothing.mp4", "/media/nobody/original.mp4"}) {
        SCOPED_TRACE(path);
        const auto result = get(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
    }
}

} // namespace
} // namespace catalogue::testing
