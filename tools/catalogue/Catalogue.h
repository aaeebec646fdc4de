#pragma once

#include "foundation/Error.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace catalogue {

// One generated media file. Every number stays text, as the service sends it.
struct MediaFile {
    std::string width;
    std::string height;
    std::string size;
    std::string frames; // empty for stills
    std::string hash;
    bool operator==(const MediaFile&) const = default;
};

// The files that serve one rendition, by their names in the item's folder; empty when the
// rendition has no such file.
struct RenditionFiles {
    std::string url;
    std::string mp4;
    std::string webp;
    bool operator==(const RenditionFiles&) const = default;
};

struct Item {
    std::string id;
    std::string title;
    std::vector<std::string> tags;
    std::string username;
    std::string rating;
    std::string importDatetime;
    std::string trendingDatetime;
    std::map<std::string, MediaFile> files;
    std::map<std::string, RenditionFiles> renditions; // by the service's rendition key
};

struct Category {
    std::string name;
    std::string nameEncoded;
};

// The generated catalogue as tools/catalogue/generate describes it in catalogue.json; its
// media lie under mediaFolder(), one folder per item id.
struct Catalogue {
    std::filesystem::path folder;
    std::vector<Item> items;
    std::vector<Category> categories;
    std::vector<std::string> trendingTerms;
    std::vector<std::string> suggestions;

    std::filesystem::path mediaFolder() const { return folder / "media"; }

    // Reads DATA_DIR/catalogue.json; fails when it is missing or does not have that shape.
    static foundation::Expected<Catalogue> load(const std::filesystem::path& folder);
};

} // namespace catalogue
