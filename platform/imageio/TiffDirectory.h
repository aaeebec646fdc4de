#pragma once

// Internal to imageio: the TIFF directories that EXIF and maker notes are made of, read from
// bytes and written back with every offset laid out anew.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imageio::tiff {

enum class ByteOrder { bigEndian, littleEndian };

enum class FieldType : uint16_t {
    byte = 1,
    ascii = 2,
    shortInteger = 3,
    longInteger = 4,
    rational = 5,
    signedByte = 6,
    undefined = 7,
    signedShort = 8,
    signedLong = 9,
    signedRational = 10,
    floatingPoint = 11,
    doublePrecision = 12,
};

// One field. The value bytes stay in the byte order of the directory they came from, so a
// tree is written back in that order.
struct Entry {
    uint16_t tag = 0;
    FieldType type = FieldType::undefined;
    uint32_t count = 0;
    std::string value;
};

struct Directory;

// A directory that a LONG field of its parent points at (the EXIF, GPS, interoperability
// directories).
struct SubDirectory {
    uint16_t tag = 0;
    std::shared_ptr<Directory> directory;
};

struct Directory {
    std::vector<Entry> entries;
    std::vector<SubDirectory> subdirectories;

    [[nodiscard]] Directory* subdirectory(uint16_t tag) const;
    // The subdirectory with the tag, made empty when there is none.
    Directory& ensureSubdirectory(uint16_t tag);
    void removeEntry(uint16_t tag);
    // Adds the entry, or replaces the one with its tag.
    void setEntry(Entry entry);
};

inline constexpr uint16_t exifDirectoryTag = 0x8769;
inline constexpr uint16_t gpsDirectoryTag = 0x8825;
inline constexpr uint16_t interoperabilityDirectoryTag = 0xA005;

// A TIFF header and its first directory with the known subdirectories. Fields whose type is
// unknown, whose value lies outside the bytes, or that point at data this tree does not hold
// (strips, thumbnails, other subdirectories) are left out. Empty when the header is not TIFF.
struct Tree {
    ByteOrder order = ByteOrder::bigEndian;
    Directory root;
};
[[nodiscard]] std::optional<Tree> parse(std::string_view bytes);

// The tree as TIFF: header, first directory, values and subdirectories.
[[nodiscard]] std::string write(const Tree& tree);

// The directory written after `prefix`, with offsets counted from the prefix's first byte,
// as maker notes hold their own directories.
[[nodiscard]] std::string writeAfter(std::string prefix, ByteOrder order,
                                     const Directory& directory);

// The ASCII field of the text, with its terminating NUL.
[[nodiscard]] Entry asciiEntry(uint16_t tag, std::string_view text);

} // namespace imageio::tiff
