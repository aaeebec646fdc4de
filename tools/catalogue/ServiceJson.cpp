/*
 * Builds the service-shaped JSON for items. images() turns an item's renditions into the "images"
 * block, writing each rendition listed in renditionKinds in one of four shapes. item() wraps a
 * feed entry, with its derived id, slug and addresses, around an images block built beforehand.
 * meta() and pagination() build the small blocks the server adds to its answers. Rendition file
 * names are relative to the item's media folder, and their dimensions, sizes, frames and hashes
 * are looked up in item.files.
 */
#include "catalogue/ServiceJson.h"

#include <array>
#include <cctype>
#include <utility>

namespace catalogue::servicejson {
namespace {

// The four shapes the service gives a rendition: with GIF, MP4 and WebP files; one file
// (a still, a GIF or a WebP); an MP4 only with its dimensions; an MP4 only.
enum class Kind { animated, singleFile, mp4WithSize, mp4Only };

// Renditions an item has that this table lacks are never written; listed ones that an item lacks
// are skipped.
constexpr std::array<std::pair<const char*, Kind>, 23> renditionKinds{{
    {"fixed_height_still", Kind::singleFile},
    {"original_still", Kind::singleFile},
    {"fixed_width", Kind::animated},
    {"fixed_height_small_still", Kind::singleFile},
    {"fixed_height_downsampled", Kind::animated},
    {"preview", Kind::mp4WithSize},
    {"fixed_height_small", Kind::animated},
    {"downsized_still", Kind::singleFile},
    {"downsized", Kind::singleFile},
    {"downsized_large", Kind::singleFile},
    {"fixed_width_small_still", Kind::singleFile},
    {"preview_webp", Kind::singleFile},
    {"fixed_width_still", Kind::singleFile},
    {"480w_still", Kind::singleFile},
    {"fixed_width_small", Kind::animated},
    {"downsized_small", Kind::mp4WithSize},
    {"fixed_width_downsampled", Kind::animated},
    {"downsized_medium", Kind::singleFile},
    {"original", Kind::animated},
    {"fixed_height", Kind::animated},
    {"looping", Kind::mp4Only},
    {"original_mp4", Kind::mp4WithSize},
    {"preview_gif", Kind::singleFile},
}};

class RenditionWriter {
public:
    // folderAddress_ is "<mediaBase>/<id>/", so file "a.gif" of item "x" is addressed as
    // "<mediaBase>/x/a.gif".
    RenditionWriter(const Item& item, const std::string& mediaBase)
        : item_(item), folderAddress_(mediaBase + "/" + item.id + "/") {}

    Json write(const RenditionFiles& files, Kind kind) const {
        switch (kind) {
        case Kind::animated:
            return animated(files);
        case Kind::singleFile:
            return singleFile(files);
        case Kind::mp4WithSize:
            return mp4WithSize(files);
        case Kind::mp4Only:
            return mp4Only(files);
        }
        // Not reached for the four kinds; it gives every path a return value.
        return Json::object();
    }

private:
    // at() throws when a rendition names a file missing from item.files.
    const MediaFile& file(const std::string& name) const { return item_.files.at(name); }
    std::string address(const std::string& name) const { return folderAddress_ + name; }

    // The GIF leads where there is one, as it does at the service; the MP4 and WebP share
    // its dimensions.
    Json animated(const RenditionFiles& files) const {
        // Dimensions come from the GIF, else the MP4, else the WebP; with all three empty, the
        // entry has no url, width or height.
        const std::string& lead =
            !files.url.empty() ? files.url : (!files.mp4.empty() ? files.mp4 : files.webp);
        Json json = Json::object();
        if (!files.url.empty())
            json["url"] = address(files.url);
        if (!lead.empty()) {
            json["width"] = file(lead).width;
            json["height"] = file(lead).height;
        }
        // size and hash describe the GIF only, so an animated rendition with only MP4 and WebP
        // files has neither.
        if (!files.url.empty())
            json["size"] = file(files.url).size;
        if (!files.mp4.empty()) {
            json["mp4"] = address(files.mp4);
            json["mp4_size"] = file(files.mp4).size;
        }
        if (!files.webp.empty()) {
            json["webp"] = address(files.webp);
            json["webp_size"] = file(files.webp).size;
        }
        // frames is written only when the lead file has a non-empty value.
        if (!lead.empty() && !file(lead).frames.empty())
            json["frames"] = file(lead).frames;
        if (!files.url.empty())
            json["hash"] = file(files.url).hash;
        return json;
    }

    Json singleFile(const RenditionFiles& files) const {
        // Gives an empty object when the rendition lacks its one file.
        if (files.url.empty())
            return Json::object();
        const MediaFile& still = file(files.url);
        return Json{{"url", address(files.url)},
                    {"width", still.width},
                    {"height", still.height},
                    {"size", still.size}};
    }

    Json mp4WithSize(const RenditionFiles& files) const {
        if (files.mp4.empty())
            return Json::object();
        const MediaFile& video = file(files.mp4);
        return Json{{"width", video.width},
                    {"height", video.height},
                    {"mp4", address(files.mp4)},
                    {"mp4_size", video.size}};
    }

    Json mp4Only(const RenditionFiles& files) const {
        if (files.mp4.empty())
            return Json::object();
        return Json{{"mp4", address(files.mp4)}, {"mp4_size", file(files.mp4).size}};
    }

    const Item& item_;
    std::string folderAddress_;
};

// Lowercases ASCII letters and digits and turns each run of other bytes into one hyphen, never a
// leading one; non-ASCII bytes count as other bytes. The title "Hello, World!" with id "abc" gives
// "hello-world-abc", and an empty or all-punctuation title gives just "abc".
std::string slugOf(const std::string& title, const std::string& id) {
    std::string slug;
    for (const char character : title) {
        const auto byte = static_cast<unsigned char>(character);
        if (std::isalnum(byte))
            slug += static_cast<char>(std::tolower(byte));
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    if (!slug.empty() && slug.back() != '-')
        slug += '-';
    return slug + id;
}

} // namespace

Json images(const Item& item, const std::string& mediaBase) {
    const RenditionWriter writer(item, mediaBase);
    Json json = Json::object();
    for (const auto& [key, kind] : renditionKinds) {
        // found->second holds the rendition's file names, which go to the writer for the kind the
        // table gives.
        const auto found = item.renditions.find(key);
        if (found != item.renditions.end())
            json[key] = writer.write(found->second, kind);
    }
    return json;
}

Json item(const FeedEntry& entry, const std::string& baseUrl, const Json& images) {
    const Item& source = *entry.item;
    // The id carries the round suffix, so repeats of an item get distinct ids, slugs and
    // addresses.
    const std::string id = entry.id();
    const std::string slug = slugOf(source.title, id);
    // Pages and short links point at the local server's base URL. Fields the catalogue has no data
    // for are empty strings, and is_sticker is always 0.
    return Json{{"type", "gif"},
                {"id", id},
                {"url", baseUrl + "/gifs/" + slug},
                {"slug", slug},
                {"bitly_gif_url", baseUrl + "/s/" + id},
                {"bitly_url", baseUrl + "/s/" + id},
                {"embed_url", baseUrl + "/embed/" + id},
                {"username", source.username},
                {"source", ""},
                {"title", source.title},
                {"rating", source.rating},
                {"content_url", ""},
                {"source_tld", ""},
                {"source_post_url", ""},
                {"is_sticker", 0},
                {"import_datetime", source.importDatetime},
                {"trending_datetime", source.trendingDatetime},
                {"images", images}};
}

Json meta(int status, const std::string& message, const std::string& responseId) {
    return Json{{"status", status}, {"msg", message}, {"response_id", responseId}};
}

// The values are written as the server passes them, with no check that count stays within
// total_count.
Json pagination(std::int64_t totalCount, std::int64_t count, std::int64_t offset) {
    return Json{{"total_count", totalCount}, {"count", count}, {"offset", offset}};
}

} // namespace catalogue::servicejson
