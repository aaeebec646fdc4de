/*
 * Converts one favourite between three forms: the LocalGif struct, the database row and the grid's
 * Content. schema() fixes the column order, fromRow reads that order by index and toRow writes it
 * by position, so the three must change together. toContent only goes one way and rebuilds a
 * displayable item from the flat stored fields.
 */
#include "Varnelo/store/LocalGif.h"

namespace varnelo {

using persistence::ColumnType;
using persistence::Row;

std::string LocalGif::primaryKey() {
    return "id";
}

const persistence::Schema& LocalGif::schema() {
    // A function-local static, built on the first call and shared by every later caller through
    // the returned reference. The order of its columns is the order that fromRow and toRow rely
    // on.
    static const persistence::Schema localGif{"LocalGif",
                                              {{"id", ColumnType::text},
                                               {"type", ColumnType::text},
                                               {"url", ColumnType::text},
                                               {"userID", ColumnType::text},
                                               {"source", ColumnType::text},
                                               {"rating", ColumnType::text},
                                               {"title", ColumnType::text},
                                               {"score", ColumnType::real},
                                               {"width", ColumnType::text},
                                               {"mp4", ColumnType::text},
                                               {"mp4FixedWidth", ColumnType::text},
                                               {"mp4Size", ColumnType::text},
                                               {"height", ColumnType::text},
                                               {"collectionHeight", ColumnType::text},
                                               {"importDatetime", ColumnType::text},
                                               {"synched", ColumnType::boolean}},
                                              primaryKey()};
    return localGif;
}

LocalGif LocalGif::fromRow(const Row& row) {
    // Reads column `index` as text. std::get does not convert: a value of another type in that
    // column makes it throw.
    const auto text = [&](std::size_t index) { return std::get<std::string>(row[index]); };
    // The indices follow the schema: 7 is the real `score`, 15 is the boolean `synched`, and every
    // other column is text. Reordering the schema shifts every index here.
    return {text(0),  text(1),  text(2),  text(3),
            text(4),  text(5),  text(6),  std::get<double>(row[7]),
            text(8),  text(9),  text(10), text(11),
            text(12), text(13), text(14), std::get<bool>(row[15])};
}

Row LocalGif::toRow() const {
    // Listed in the schema's column order, so fromRow(g.toRow()) gives back g field for field.
    return {id,    type, url,           userID,  source, rating,           title,          score,
            width, mp4,  mp4FixedWidth, mp4Size, height, collectionHeight, importDatetime, synched};
}

Content LocalGif::toContent() const {
    // The three renditions come from the same flat fields. All three use `width`. The fixedWidth
    // and original renditions use `collectionHeight`, while only fixedHeight uses `height`. Both
    // fixed renditions share `mp4FixedWidth`, and only original carries `url` and `mp4Size`.
    Gif images{
        .fixedWidth = FixedHeight{.width = width, .height = collectionHeight, .mp4 = mp4FixedWidth},
        .original = FixedHeight{.url = url,
                                .width = width,
                                .height = collectionHeight,
                                .mp4 = mp4,
                                .mp4Size = mp4Size},
        .fixedHeight = FixedHeight{.width = width, .height = height, .mp4 = mp4FixedWidth},
    };
    // Content members not named here keep their defaults.
    return Content{.type = type,
                   .id = id,
                   .url = url,
                   .rating = rating,
                   .importDatetime = importDatetime,
                   .images = std::move(images),
                   .title = title,
                   .score = 0.0};
}

} // namespace varnelo
