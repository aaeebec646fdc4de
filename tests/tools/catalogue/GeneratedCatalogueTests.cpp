/*
 * Checks the generated catalogue on disk against its catalogue.json: counts, unique ids and the
 * renditions each item lists; that each file exists with the size and hash length the index gives;
 * and, for a handful of items, that ffprobe sees the codec, size and frame count the index states
 * and that each MP4 has its moov box before mdat. probe runs ffprobe through a shell and
 * topLevelBoxes walks box headers; both return empty results when the file cannot be read, and the
 * .at lookups then throw inside the test.
 */
#include "CatalogueTestSupport.h"

#include <fstream>
#include <gmock/gmock.h>
#include <map>
#include <memory>
#include <sstream>
#include <stdio.h>

namespace catalogue::testing {
namespace {

using nlohmann::json;

// ffprobe's view of a file's first video stream, as key=value pairs.
std::map<std::string, std::string> probe(const std::filesystem::path& file) {
    // The path goes inside single quotes for the shell; -count_packets makes nb_read_packets
    // available, which the test compares with the index's frame count.
    const std::string command =
        "ffprobe -v error -select_streams v:0 -count_packets "
        "-show_entries stream=codec_name,pix_fmt,width,height,nb_read_packets "
        "-of default=noprint_wrappers=1 '" +
        file.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::map<std::string, std::string> fields;
    if (!pipe)
        return fields;
    char line[256];
    // Each line is key=value; lines without '=' are skipped.
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            fields[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return fields;
}

// The top-level box types of an MP4 file, in order.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::vector<std::string> boxes;
    unsigned char header[8];
    while (input.read(reinterpret_cast<char*>(header), sizeof header)) {
        // The first four header bytes are the box size, big-endian and counting the header itself;
        // the next four are its type.
        const std::uint64_t size =
            (std::uint64_t{header[0]} << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        boxes.emplace_back(reinterpret_cast<char*>(header + 4), 4);
        // A size under 8 (in MP4, 0 means the box runs to the end of the file and 1 means a 64-bit
        // size follows) cannot be skipped by this walk, so it stops after recording that box.
        if (size < sizeof header)
            break;
        input.seekg(static_cast<std::streamoff>(size - sizeof header), std::ios::cur);
    }
    return boxes;
}

// The codec names ffprobe reports for each extension; JPEG stills show up as mjpeg. An unknown
// extension gives "", which no codec name equals.
const char* codecFor(const std::string& extension) {
    if (extension == ".mp4")
        return "h264";
    if (extension == ".gif")
        return "gif";
    if (extension == ".png")
        return "png";
    if (extension == ".jpg")
        return "mjpeg";
    return "";
}

TEST(GeneratedCatalogue, HasAboutFourDozenItemsWithEveryRendition) {
    const json& items = catalogueIndex().at("items");
    EXPECT_GE(items.size(), 40u);
    std::set<std::string> ids, aspects;
    for (const auto& item : items) {
        const auto id = item.at("id").get<std::string>();
        SCOPED_TRACE(id);
        EXPECT_TRUE(ids.insert(id).second);
        const json& renditions = item.at("renditions");
        EXPECT_EQ(renditions.size(), 23u);
        for (const auto* key : {"original", "fixed_width", "fixed_height", "original_mp4",
                                "fixed_height_small", "fixed_width_small", "looping", "preview"})
            EXPECT_TRUE(renditions.at(key).at("mp4").get<std::string>().ends_with(".mp4")) << key;
        for (const auto* key : {"original", "fixed_height"})
            EXPECT_TRUE(renditions.at(key).at("url").get<std::string>().ends_with(".gif")) << key;
        const json& original = item.at("files").at("original.mp4");
        // Width and height are text in the index, so joined "WxH" strings are counted; eight
        // distinct ones show that the shapes vary.
        aspects.insert(original.at("width").get<std::string>() + "x" +
                       original.at("height").get<std::string>());
    }
    EXPECT_GE(aspects.size(), 8u) << "varied aspect ratios";
    EXPECT_GE(catalogueIndex().at("categories").size(), 8u);
    EXPECT_GE(catalogueIndex().at("trending_terms").size(), 8u);
    EXPECT_GE(catalogueIndex().at("suggestions").size(), 20u);
}

TEST(GeneratedCatalogue, IndexGivesEachFilesSizeAsText) {
    for (const auto& item : catalogueIndex().at("items")) {
        const auto folder = catalogueFolder() / "media" / item.at("id").get<std::string>();
        for (const auto& [name, file] : item.at("files").items()) {
            SCOPED_TRACE(folder / name);
            ASSERT_TRUE(std::filesystem::is_regular_file(folder / name));
            // Sizes are stored as decimal text that must match the byte count on disk; hashes are
            // 32 characters long.
            EXPECT_EQ(file.at("size"), std::to_string(std::filesystem::file_size(folder / name)));
            EXPECT_EQ(file.at("hash").get<std::string>().size(), 32u);
        }
    }
}

TEST(GeneratedCatalogue, FilesAreWhatTheIndexSaysTheyAre) {
    // Wide, square and tall items from different sources; ffprobe is too slow for all of them.
    for (const std::string id : {"vn01card", "vn04card", "vn12hdbars", "vn23fractal", "vn34rule"}) {
        const auto& items = catalogueIndex().at("items");
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const json& each) { return each.at("id") == id; });
        ASSERT_NE(item, items.end()) << id;
        for (const auto& [name, file] : item->at("files").items()) {
            const auto path = catalogueFolder() / "media" / id / name;
            SCOPED_TRACE(path);
            const auto extension = path.extension().string();
            if (extension == ".webp")
                continue; // ffprobe cannot read animated WebP
            const auto fields = probe(path);
            EXPECT_EQ(fields.at("codec_name"), codecFor(extension));
            EXPECT_EQ(fields.at("width"), file.at("width"));
            EXPECT_EQ(fields.at("height"), file.at("height"));
            // Frame counts are checked only where the index gives one.
            if (file.contains("frames")) {
                EXPECT_EQ(fields.at("nb_read_packets"), file.at("frames"));
            }
            if (extension == ".mp4") {
                EXPECT_EQ(fields.at("pix_fmt"), "yuv420p");
                const auto boxes = topLevelBoxes(path);
                const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
                const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
                // Iterator order here is box order; a missing box sits at end(), so a file lacking
                // moov fails the check.
                EXPECT_LT(moov, mdat) << "the index comes first, for streaming";
            }
        }
    }
}

} // namespace
} // namespace catalogue::testing
