/*
 * Finds a timed metadata track's key table by walking the movie's box tree, then decodes sample
 * payloads against it. readMovieHeader streams the file's top-level boxes, skipping each by its
 * size, until it holds the whole "moov" payload in memory. boxesIn splits a byte run into typed
 * boxes, and child and childAtPath descend through them by type. readMetadataKeyTable follows the
 * chosen "trak" down to its first "mebx" sample entry's "keys" box and turns each entry into a
 * MetadataKey. metadataItems matches each sample box's type, read as a number, against those local
 * ids.
 */
#include "media/MetadataKeyTable.h"

#include "media/MediaError.h"

#include <fstream>
#include <optional>

namespace media::detail {
namespace {

using namespace std::string_view_literals;

// Reads width bytes starting at at as a big-endian unsigned number, so bytes 00 00 01 02 with
// width 4 give 258. The caller keeps at + width within bytes.
uint64_t number(std::string_view bytes, std::size_t at, std::size_t width) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

struct Box {
    std::string_view type;
    std::string_view payload;
};

// The boxes laid end to end in the bytes; a box that claims more than is there ends the list.
std::vector<Box> boxesIn(std::string_view bytes) {
    std::vector<Box> boxes;
    std::size_t at = 0;
    // Eight bytes is the smallest box header. The subtraction cannot wrap, because at only ever
    // moves by a size already checked to fit.
    while (bytes.size() - at >= 8) {
        uint64_t size = number(bytes, at, 4);
        std::size_t header = 8;
        // A size of 1 means a 64-bit size follows the type. With fewer than 16 bytes left, the
        // size stays 1, fails the check below and ends the list.
        if (size == 1 && bytes.size() - at >= 16) {
            size = number(bytes, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            // A size of 0 makes the box run to the end of the bytes.
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at)
            break;
        // For example, a 12-byte box with an 8-byte header gives a 4-byte payload that starts
        // right after the type.
        boxes.push_back({bytes.substr(at + 4, 4), bytes.substr(at + header, size - header)});
        at += size;
    }
    return boxes;
}

// Gives the payload of the first top-level box of that type; a later box of the same type is never
// seen.
std::optional<std::string_view> child(std::string_view bytes, std::string_view type) {
    for (const auto& box : boxesIn(bytes))
        if (box.type == type)
            return box.payload;
    return std::nullopt;
}

// Descends one level per type in path; an empty path gives the bytes back unchanged.
std::optional<std::string_view> childAtPath(std::string_view bytes,
                                            std::initializer_list<std::string_view> path) {
    std::optional<std::string_view> current = bytes;
    for (const auto type : path) {
        current = child(*current, type);
        if (!current)
            return std::nullopt;
    }
    return current;
}

// Reads one header at a time and seeks past each payload, so only the "moov" payload is held in
// memory. A size of 0 is below the header size and is reported as damaged.
foundation::Expected<std::string> readMovieHeader(const std::filesystem::path& movie) {
    std::ifstream file(movie, std::ios::binary);
    if (!file)
        return mediaError("cannot open " + movie.string());
    while (true) {
        char header[16];
        if (!file.read(header, 8))
            return mediaError("no movie header in " + movie.string());
        uint64_t size = number({header, 8}, 0, 4);
        uint64_t headerSize = 8;
        if (size == 1) {
            if (!file.read(header + 8, 8))
                return mediaError("no movie header in " + movie.string());
            size = number({header, 16}, 8, 8);
            headerSize = 16;
        }
        if (size < headerSize)
            return mediaError("a damaged box in " + movie.string());
        if (std::string_view(header + 4, 4) == "moov"sv) {
            std::string payload(size - headerSize, '\0');
            if (!file.read(payload.data(), static_cast<std::streamsize>(payload.size())))
                return mediaError("the movie header is cut short in " + movie.string());
            return payload;
        }
        file.seekg(static_cast<std::streamoff>(size - headerSize), std::ios::cur);
    }
}

// Maps the type numbers handled here to the platform's data type names. Any other number gives an
// empty name, which itemOf then rejects because its width is 0.
std::string dataTypeName(uint32_t wellKnownType) {
    switch (wellKnownType) {
    case 1:
        return metadataDataTypeUTF8;
    case 65:
        return metadataDataTypeInt8;
    case 66:
        return metadataDataTypeInt16;
    case 67:
        return metadataDataTypeInt32;
    case 74:
        return metadataDataTypeInt64;
    default:
        return {};
    }
}

// The entry's type field carries the key's local id. The "keyd" payload is split after its first
// four bytes into "<space>/<key>". "dtyp" counts only when its first four bytes are zero, and the
// next four give the type number. A missing or short child leaves that part empty.
MetadataKey keyOf(const Box& entry) {
    MetadataKey key;
    key.localId = static_cast<uint32_t>(number(entry.type, 0, 4));
    if (auto declaration = child(entry.payload, "keyd"); declaration && declaration->size() >= 4)
        key.definition.identifier =
            std::string(declaration->substr(0, 4)) + "/" + std::string(declaration->substr(4));
    if (auto type = child(entry.payload, "dtyp");
        type && type->size() >= 8 && number(*type, 0, 4) == 0)
        key.definition.dataType = dataTypeName(static_cast<uint32_t>(number(*type, 4, 4)));
    return key;
}

// Splits at the first slash; an identifier with no slash becomes the whole key space, and the key
// is left empty.
std::optional<MetadataItem> itemOf(std::string_view value, const MetadataKey& key) {
    MetadataItem item;
    const auto& identifier = key.definition.identifier;
    const auto slash = identifier.find('/');
    item.keySpace = identifier.substr(0, slash);
    item.key = slash == std::string::npos ? std::string() : identifier.substr(slash + 1);
    item.dataType = key.definition.dataType;
    // A UTF-8 value is taken whole, at any length, including empty.
    if (item.dataType == metadataDataTypeUTF8) {
        item.value = std::string(value);
        return item;
    }
    const std::size_t width = item.dataType == metadataDataTypeInt8    ? 1
                              : item.dataType == metadataDataTypeInt16 ? 2
                              : item.dataType == metadataDataTypeInt32 ? 4
                              : item.dataType == metadataDataTypeInt64 ? 8
                                                                       : 0;
    // An integer value must be exactly as wide as its type, so a 2-byte value under an int32 key
    // is dropped.
    if (width == 0 || value.size() != width)
        return std::nullopt;
    // Sign-extend from the stored width.
    const uint64_t raw = number(value, 0, width);
    const int shift = static_cast<int>(64 - 8 * width);
    // For example, an int8 byte 0xFF gives raw 0xFF and shift 56. 0xFF << 56 read as int64 is
    // negative, and the arithmetic shift back gives -1; 0x7F gives 127.
    item.value = static_cast<int64_t>(raw << shift) >> shift;
    return item;
}

} // namespace

// Only "trak" boxes directly inside the "moov" payload are counted.
foundation::Expected<std::vector<MetadataKey>>
readMetadataKeyTable(const std::filesystem::path& movie, int trackIndex) {
    auto header = readMovieHeader(movie);
    if (!header)
        return header.error();
    int index = 0;
    for (const auto& box : boxesIn(*header)) {
        // index counts every trak in order, so trackIndex 2 selects the third one.
        if (box.type != "trak"sv || index++ != trackIndex)
            continue;
        // A missing or short box anywhere on the chosen track stops the search and ends in the
        // same error as a missing track.
        auto descriptions = childAtPath(box.payload, {"mdia", "minf", "stbl", "stsd"});
        // Version, flags and the entry count come before the first sample entry.
        if (!descriptions || descriptions->size() < 8)
            break;
        // Only the first "mebx" entry among the descriptions is used; the entry count is not
        // consulted.
        auto entry = child(descriptions->substr(8), "mebx");
        // Six reserved bytes and the data reference index come before the entry's boxes.
        if (!entry || entry->size() < 8)
            break;
        auto table = child(entry->substr(8), "keys");
        if (!table)
            break;
        // An empty keys box gives an empty table, which is a success, not an error.
        std::vector<MetadataKey> keys;
        for (const auto& key : boxesIn(*table))
            keys.push_back(keyOf(key));
        return keys;
    }
    return mediaError("no timed metadata keys for track " + std::to_string(trackIndex));
}

// A local id listed twice in the table yields one item per listing, in table order.
std::vector<MetadataItem> metadataItems(std::string_view sample,
                                        const std::vector<MetadataKey>& keys) {
    std::vector<MetadataItem> items;
    for (const auto& box : boxesIn(sample)) {
        const auto localId = static_cast<uint32_t>(number(box.type, 0, 4));
        for (const auto& key : keys)
            if (key.localId == localId)
                if (auto item = itemOf(box.payload, key))
                    items.push_back(std::move(*item));
    }
    return items;
}

} // namespace media::detail
