#pragma once

#include "Varnelo/service/GifContent.h"
#include "persistence/Schema.h"
#include "persistence/Value.h"

#include <string>

namespace varnelo {

// One favourite as the favourites database keeps it, keyed by the item's `id`. What each
// property holds is set by the detail screen when it stores a favourite; `userID`, `source`
// and `synched` are never written or read but stay part of the stored schema.
struct LocalGif {
    std::string id;
    std::string type;
    std::string url;
    std::string userID;
    std::string source;
    std::string rating;
    std::string title;
    double score = 0;
    std::string width;
    std::string mp4;
    // The MP4 address of the fixedHeight rendition, whatever the name says.
    std::string mp4FixedWidth;
    std::string mp4Size;
    std::string height;
    std::string collectionHeight;
    // ISO 8601 with fractional seconds in UTC, so favourites order by time as text.
    std::string importDatetime;
    bool synched = false;

    // "id"
    static std::string primaryKey();
    // The stored class: table "LocalGif", one column per property in declaration order.
    static const persistence::Schema& schema();
    static LocalGif fromRow(const persistence::Row& row);
    [[nodiscard]] persistence::Row toRow() const;

    // The item to show in the grid: the favourite's texts and three renditions rebuilt from
    // what was stored; `score` is 0 whatever was stored.
    [[nodiscard]] Content toContent() const;

    bool operator==(const LocalGif&) const = default;
};

} // namespace varnelo
