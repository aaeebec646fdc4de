/*
 * Parses a TIFF header and its directories into a tree and writes a tree back with every offset
 * recomputed. Reader follows only the EXIF, GPS and interoperability pointers, bounded by a depth
 * cap and a set of visited offsets, and copies kept values unchanged. Writer appends each
 * directory's table, then values over four bytes, then its subdirectories depth-first, patching
 * their pointers as each is placed.
 */
#include "imageio/TiffDirectory.h"

#include <algorithm>
#include <set>

namespace imageio::tiff {
namespace {

// Deep enough for IFD0 → EXIF → interoperability; more only comes from loops or junk.
constexpr int maximumDepth = 3;
constexpr std::size_t entrySize = 12;

// An unknown type gives nothing, and readEntry then drops the field.
std::optional<std::size_t> typeSize(uint16_t type) {
    switch (static_cast<FieldType>(type)) {
    case FieldType::byte:
    case FieldType::ascii:
    case FieldType::signedByte:
    case FieldType::undefined:
        return 1;
    case FieldType::shortInteger:
    case FieldType::signedShort:
        return 2;
    case FieldType::longInteger:
    case FieldType::signedLong:
    case FieldType::floatingPoint:
        return 4;
    case FieldType::rational:
    case FieldType::signedRational:
    case FieldType::doublePrecision:
        return 8;
    }
    return std::nullopt;
}

bool isSubdirectoryTag(uint16_t tag) {
    return tag == exifDirectoryTag || tag == gpsDirectoryTag || tag == interoperabilityDirectoryTag;
}

// Fields that hold offsets of data outside the directories; moving the directories would
// leave them pointing at the wrong bytes.
bool holdsForeignOffsets(uint16_t tag) {
    constexpr uint16_t stripOffsets = 0x0111, stripByteCounts = 0x0117, subIfds = 0x014A,
                       thumbnailOffset = 0x0201, thumbnailLength = 0x0202;
    return tag == stripOffsets || tag == stripByteCounts || tag == subIfds ||
           tag == thumbnailOffset || tag == thumbnailLength;
}

class Reader {
public:
    Reader(std::string_view bytes, ByteOrder order) : bytes_(bytes), order_(order) {}

    [[nodiscard]] bool has(std::size_t offset, std::size_t length) const {
        // Compared against the room left after offset so the sum cannot wrap: with 100 bytes,
        // has(90, 12) fails and has(100, 0) holds.
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    [[nodiscard]] uint32_t number(std::size_t offset, std::size_t width) const {
        uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            // Most significant byte first: little-endian starts from the last byte, so bytes 0x2A
            // 0x00 at width 2 give 42.
            const std::size_t index = order_ == ByteOrder::bigEndian ? i : width - 1 - i;
            value = (value << 8) | static_cast<uint8_t>(bytes_[offset + index]);
        }
        return value;
    }

    void readDirectory(uint32_t offset, Directory& directory, int depth) {
        // visited_ lasts the whole parse, so an offset already read, under any parent, is skipped
        // and loops end; with depth from 0, at most four levels are read.
        if (depth > maximumDepth || !visited_.insert(offset).second || !has(offset, 2))
            return;
        const uint32_t count = number(offset, 2);
        for (uint32_t i = 0; i < count; ++i) {
            const std::size_t at = offset + 2 + i * entrySize;
            if (!has(at, entrySize))
                return;
            readEntry(at, directory, depth);
        }
    }

private:
    void readEntry(std::size_t at, Directory& directory, int depth) {
        const auto tag = static_cast<uint16_t>(number(at, 2));
        const auto type = static_cast<uint16_t>(number(at + 2, 2));
        const uint32_t count = number(at + 4, 4);
        // The pointer is followed whatever its type and count, and the child is kept even when
        // nothing in it could be read.
        if (isSubdirectoryTag(tag)) {
            auto child = std::make_shared<Directory>();
            readDirectory(number(at + 8, 4), *child, depth + 1);
            directory.subdirectories.push_back({tag, std::move(child)});
            return;
        }
        const auto size = typeSize(type);
        // Bounding count by the byte length over the type size keeps size times count from
        // overflowing: with 1000 bytes, a RATIONAL may count at most 125.
        if (!size || holdsForeignOffsets(tag) || count > bytes_.size() / *size)
            return;
        const std::size_t length = *size * count;
        // Values of up to four bytes sit in the entry; longer ones lie at the offset stored there.
        const std::size_t valueAt = length <= 4 ? at + 8 : number(at + 8, 4);
        if (!has(valueAt, length))
            return;
        directory.entries.push_back({tag, static_cast<FieldType>(type), count,
                                     std::string(bytes_.substr(valueAt, length))});
    }

    std::string_view bytes_;
    ByteOrder order_;
    std::set<uint32_t> visited_;
};

class Writer {
public:
    Writer(std::string prefix, ByteOrder order) : out_(std::move(prefix)), order_(order) {}

    // Lays the directory out at the end of what was written, then its subdirectories.
    void writeDirectory(const Directory& directory) {
        const std::size_t start = out_.size();
        const std::size_t fields = directory.entries.size() + directory.subdirectories.size();
        // Two-byte count, twelve bytes per field, then a four-byte next-directory offset that
        // stays zero; values follow.
        std::size_t valuesAt = start + 2 + fields * entrySize + 4;
        out_.resize(valuesAt, '\0');
        put(start, fields, 2);
        struct Slot {
            uint16_t tag;
            const Entry* entry;
            const Directory* child;
        };
        std::vector<Slot> slots;
        for (const auto& entry : directory.entries)
            slots.push_back({entry.tag, &entry, nullptr});
        for (const auto& sub : directory.subdirectories)
            slots.push_back({sub.tag, nullptr, sub.directory.get()});
        // Ascending tag order, as TIFF expects; being stable, the sort keeps equal tags in
        // insertion order, entries before subdirectories.
        std::stable_sort(slots.begin(), slots.end(),
                         [](const Slot& a, const Slot& b) { return a.tag < b.tag; });

        std::vector<std::pair<std::size_t, const Directory*>> pending;
        std::size_t at = start + 2;
        for (const auto& slot : slots) {
            put(at, slot.tag, 2);
            if (slot.entry != nullptr) {
                writeEntry(at, *slot.entry);
            } else {
                put(at + 2, static_cast<uint16_t>(FieldType::longInteger), 2);
                put(at + 4, 1, 4);
                // The child's offset is unknown until it is placed, so the pointer's position is
                // remembered.
                pending.emplace_back(at + 8, slot.child);
            }
            at += entrySize;
        }
        for (const auto& [pointerAt, child] : pending) {
            // Positions rather than pointers survive out_ reallocating; each child lands at the
            // current end, after the parent's values and earlier siblings' whole subtrees.
            put(pointerAt, out_.size(), 4);
            writeDirectory(*child);
        }
    }

    [[nodiscard]] std::string take() { return std::move(out_); }

private:
    void writeEntry(std::size_t at, const Entry& entry) {
        put(at + 2, static_cast<uint16_t>(entry.type), 2);
        put(at + 4, entry.count, 4);
        if (entry.value.size() <= 4) {
            // A short value overwrites the start of the zeroed four bytes: a three-byte value
            // leaves the last one zero.
            out_.replace(at + 8, entry.value.size(), entry.value);
            return;
        }
        put(at + 8, out_.size(), 4);
        out_ += entry.value;
        // Values start on a word boundary.
        if (out_.size() % 2 != 0)
            out_ += '\0';
    }

    void put(std::size_t at, std::size_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            const std::size_t shift = 8 * (order_ == ByteOrder::bigEndian ? width - 1 - i : i);
            out_[at + i] = static_cast<char>((value >> shift) & 0xFF);
        }
    }

    std::string out_;
    ByteOrder order_;
};

std::string header(ByteOrder order) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL bytes a plain literal would stop at; the root is written
    // right after these eight bytes.
    return order == ByteOrder::bigEndian ? "MM\0\x2A\0\0\0\x08"s : "II\x2A\0\x08\0\0\0"s;
}

} // namespace

// First match; mutable because constness does not reach through shared_ptr.
Directory* Directory::subdirectory(uint16_t tag) const {
    for (const auto& sub : subdirectories)
        if (sub.tag == tag)
            return sub.directory.get();
    return nullptr;
}

Directory& Directory::ensureSubdirectory(uint16_t tag) {
    if (auto* existing = subdirectory(tag))
        return *existing;
    // The directory is on the heap, so the returned reference outlives later growth of the vector.
    subdirectories.push_back({tag, std::make_shared<Directory>()});
    return *subdirectories.back().directory;
}

void Directory::removeEntry(uint16_t tag) {
    std::erase_if(entries, [tag](const Entry& entry) { return entry.tag == tag; });
}

void Directory::setEntry(Entry entry) {
    removeEntry(entry.tag);
    // removeEntry drops every entry with the tag, duplicates included; the new one goes last, and
    // write sorts by tag anyway.
    entries.push_back(std::move(entry));
}

std::optional<Tree> parse(std::string_view bytes) {
    if (bytes.size() < 8)
        return std::nullopt;
    Tree tree;
    if (bytes.substr(0, 2) == "MM")
        tree.order = ByteOrder::bigEndian;
    else if (bytes.substr(0, 2) == "II")
        tree.order = ByteOrder::littleEndian;
    else
        return std::nullopt;
    Reader reader(bytes, tree.order);
    if (reader.number(2, 2) != 42)
        return std::nullopt;
    // An unreadable root offset leaves the root empty; the tree is still returned.
    reader.readDirectory(reader.number(4, 4), tree.root, 0);
    return tree;
}

std::string write(const Tree& tree) {
    return writeAfter(header(tree.order), tree.order, tree.root);
}

std::string writeAfter(std::string prefix, ByteOrder order, const Directory& directory) {
    Writer writer(std::move(prefix), order);
    writer.writeDirectory(directory);
    return writer.take();
}

Entry asciiEntry(uint16_t tag, std::string_view text) {
    std::string value(text);
    value += '\0';
    // The count includes the NUL: "abc" counts 4 and fits inside the entry.
    return {tag, FieldType::ascii, static_cast<uint32_t>(value.size()), std::move(value)};
}

} // namespace imageio::tiff
