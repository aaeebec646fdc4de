/*
 * Turns catalogue.json into a Catalogue value. load reads and parses the file, then builds each
 * item through itemFrom, which uses mediaFileFrom and renditionFilesFrom for the nested objects.
 * Required keys are read with at, so a missing key or a wrong type throws. load turns any such
 * throw into one error naming the file and returns no partial catalogue.
 */
#include "catalogue/Catalogue.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace catalogue {
namespace {

using nlohmann::json;

// Every load failure shares the catalogue domain and code 1; only the description differs.
foundation::Error loadError(const std::string& description) {
    return foundation::Error{"catalogue", 1, description};
}

// Reads an optional string key: an absent key gives an empty string, but a present value that is
// not a string still throws from get.
std::string textOrEmpty(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? std::string() : found->get<std::string>();
}

MediaFile mediaFileFrom(const json& object) {
    return MediaFile{object.at("width").get<std::string>(), object.at("height").get<std::string>(),
                     object.at("size").get<std::string>(), textOrEmpty(object, "frames"),
                     textOrEmpty(object, "hash")};
}

RenditionFiles renditionFilesFrom(const json& object) {
    return RenditionFiles{textOrEmpty(object, "url"), textOrEmpty(object, "mp4"),
                          textOrEmpty(object, "webp")};
}

Item itemFrom(const json& object) {
    Item item;
    item.id = object.at("id").get<std::string>();
    item.title = object.at("title").get<std::string>();
    item.tags = object.at("tags").get<std::vector<std::string>>();
    item.username = object.at("username").get<std::string>();
    item.rating = object.at("rating").get<std::string>();
    item.importDatetime = object.at("import_datetime").get<std::string>();
    item.trendingDatetime = object.at("trending_datetime").get<std::string>();
    for (const auto& [name, file] : object.at("files").items())
        item.files.emplace(name, mediaFileFrom(file));
    // A rendition may name only files from this item's files map, so each non-empty name is
    // checked, and an unknown one rejects the whole catalogue.
    for (const auto& [key, files] : object.at("renditions").items()) {
        RenditionFiles rendition = renditionFilesFrom(files);
        for (const std::string* name : {&rendition.url, &rendition.mp4, &rendition.webp})
            if (!name->empty() && !item.files.contains(*name))
                throw std::runtime_error("item " + item.id + " names a missing file " + *name);
        item.renditions.emplace(key, std::move(rendition));
    }
    return item;
}

} // namespace

foundation::Expected<Catalogue> Catalogue::load(const std::filesystem::path& folder) {
    const auto indexPath = folder / "catalogue.json";
    std::ifstream input(indexPath);
    // A missing or unreadable index is reported without any parsing.
    if (!input)
        return loadError("cannot read " + indexPath.string());
    try {
        const json index = json::parse(input);
        Catalogue catalogue;
        catalogue.folder = folder;
        for (const auto& item : index.at("items"))
            catalogue.items.push_back(itemFrom(item));
        for (const auto& category : index.at("categories"))
            catalogue.categories.push_back({category.at("name").get<std::string>(),
                                            category.at("name_encoded").get<std::string>()});
        catalogue.trendingTerms = index.at("trending_terms").get<std::vector<std::string>>();
        catalogue.suggestions = index.at("suggestions").get<std::vector<std::string>>();
        return catalogue;
    } catch (const std::exception& error) {
        return loadError(indexPath.string() + ": " + error.what());
    }
}

} // namespace catalogue
