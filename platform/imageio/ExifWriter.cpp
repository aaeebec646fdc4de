/*
 * Inserts an asset-identifier maker note into a JPEG's EXIF and reads it back. splitJpeg walks the
 * marker segments up to the start of scan. The first parsable EXIF becomes a TIFF tree, the
 * maker-note entry in its EXIF subdirectory is set to a freshly built note, and the file is
 * reassembled with one EXIF segment, the other segments and the original scan bytes. The reader
 * follows the same path and reinterprets the stored note as a TIFF stream to find entry 17. The
 * file-level writer re-encodes any non-JPEG source first and writes the result atomically.
 */
#include "imageio/ExifWriter.h"

#include "foundation/FileIO.h"
#include "imageio/ImageDecoder.h"
#include "imageio/ImageIOError.h"
#include "imageio/JpegEncoder.h"
#include "imageio/TiffDirectory.h"

#include <optional>
#include <vector>

namespace imageio {
namespace {

using namespace std::string_view_literals;

constexpr uint8_t startOfImage = 0xD8;
constexpr uint8_t startOfScan = 0xDA;
constexpr uint8_t endOfImage = 0xD9;
constexpr uint8_t app0 = 0xE0;
constexpr uint8_t app1 = 0xE1;
constexpr auto exifSignature = "Exif\0\0"sv;
constexpr uint16_t makerNoteTag = 0x927C;
constexpr uint16_t assetIdentifierTag = 17;
// "Apple iOS", a NUL, the note's version 1 and its byte order.
constexpr auto appleMakerNoteHeader = "Apple iOS\0\0\x01MM"sv;
constexpr auto appleMakerNoteSignature = "Apple iOS\0"sv;
constexpr std::size_t appleMakerNoteByteOrderAt = 12;
// A segment's length field counts itself and holds at most 0xFFFF.
constexpr std::size_t maximumSegmentPayload = 0xFFFF - 2;

// The payload is a view into the caller's JPEG bytes without the marker and length field, so it is
// valid only while those bytes live.
struct Segment {
    uint8_t marker = 0;
    std::string_view payload;
};

// The marker segments before the scan, and the scan with everything after it.
struct JpegLayout {
    std::vector<Segment> segments;
    // Begins at the 0xFF of the start-of-scan marker, so appending it restores the scan and
    // everything after it unchanged.
    std::string_view scan;
};

bool isJpeg(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
           static_cast<uint8_t>(bytes[1]) == startOfImage;
}

bool isStandalone(uint8_t marker) {
    // These markers carry no length field, so parsing steps past them without reading one.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

std::optional<JpegLayout> splitJpeg(std::string_view bytes) {
    if (!isJpeg(bytes))
        return std::nullopt;
    JpegLayout layout;
    // Skips the two start-of-image bytes that isJpeg already checked.
    std::size_t at = 2;
    while (at < bytes.size()) {
        if (static_cast<uint8_t>(bytes[at]) != 0xFF)
            return std::nullopt;
        // Any run of 0xFF fill bytes before a marker is allowed and skipped.
        while (at < bytes.size() && static_cast<uint8_t>(bytes[at]) == 0xFF)
            ++at;
        if (at >= bytes.size())
            return std::nullopt;
        const auto marker = static_cast<uint8_t>(bytes[at]);
        // An image that ends before its scan has no picture to copy.
        if (marker == endOfImage)
            return std::nullopt;
        if (marker == startOfScan) {
            // at − 1 is the last 0xFF before the marker, so earlier fill bytes are dropped but the
            // scan starts with a whole marker.
            layout.scan = bytes.substr(at - 1);
            return layout;
        }
        ++at;
        if (isStandalone(marker))
            continue;
        if (at + 2 > bytes.size())
            return std::nullopt;
        // The length is big-endian and includes its own two bytes. For example, FF E1 00 10 has a
        // 16-byte length and a 14-byte payload.
        const std::size_t length =
            (static_cast<uint8_t>(bytes[at]) << 8) | static_cast<uint8_t>(bytes[at + 1]);
        if (length < 2 || at + length > bytes.size())
            return std::nullopt;
        layout.segments.push_back({marker, bytes.substr(at + 2, length - 2)});
        at += length;
    }
    // Running out of bytes without reaching a scan is treated like a corrupt file.
    return std::nullopt;
}

bool isExif(const Segment& segment) {
    return segment.marker == app1 && segment.payload.starts_with(exifSignature);
}

// The first EXIF segment that parses wins and unparsable ones are skipped. With none, the note
// goes into an empty tree.
tiff::Tree existingExif(const std::vector<Segment>& segments) {
    for (const auto& segment : segments)
        if (isExif(segment))
            if (auto tree = tiff::parse(segment.payload.substr(exifSignature.size())))
                return *tree;
    return tiff::Tree{};
}

// The note's directory follows its header, with offsets counted from the note's first byte: a
// TIFF header laid over the note's own header lets the TIFF reader walk it as it stands.
std::optional<tiff::Directory> appleMakerNoteDirectory(std::string_view note) {
    if (note.size() < appleMakerNoteHeader.size() || !note.starts_with(appleMakerNoteSignature))
        return std::nullopt;
    // Offset 12 lies right after the signature, a second NUL and the version byte.
    const std::string_view order = note.substr(appleMakerNoteByteOrderAt, 2);
    if (order != "MM" && order != "II")
        return std::nullopt;
    // Works on a copy so only the header bytes are overwritten. The directory and its
    // note-relative offsets stay exactly where they were.
    std::string asTiff(note);
    const std::string header =
        order == "MM" ? std::string("MM\0\x2A\0\0\0\x0E", 8) : std::string("II\x2A\0\x0E\0\0\0", 8);
    asTiff.replace(0, header.size(), header);
    auto tree = tiff::parse(asTiff);
    if (!tree)
        return std::nullopt;
    // Only the root directory belongs to the note; anything else the parse produced is ignored.
    return tree->root;
}

std::string appleMakerNote(std::string_view assetIdentifier) {
    tiff::Directory note;
    note.entries.push_back(tiff::asciiEntry(assetIdentifierTag, assetIdentifier));
    // The directory is always big-endian, matching the MM at the end of the header written before
    // it.
    return tiff::writeAfter(std::string(appleMakerNoteHeader), tiff::ByteOrder::bigEndian, note);
}

void appendSegment(std::string& out, uint8_t marker, std::string_view payload) {
    // The length counts its own two bytes. Segments copied from the input already fit, because
    // they were read with a 16-bit length.
    const std::size_t length = payload.size() + 2;
    out += '\xFF';
    out += static_cast<char>(marker);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
    out += payload;
}

foundation::Expected<std::string> encodedAsJpeg(const std::string& bytes) {
    // The decoded image carries only pixels, so the source's metadata is lost and the EXIF starts
    // empty. 1.0 asks the encoder for its best quality.
    auto image = decodeImage(bytes);
    if (!image)
        return image.error();
    return encodeJpeg(**image, 1.0);
}

} // namespace

foundation::Expected<std::string> jpegWithAssetIdentifier(std::string_view jpeg,
                                                          std::string_view assetIdentifier) {
    const auto layout = splitJpeg(jpeg);
    if (!layout)
        return makeError(ErrorCode::corruptData, "not a JPEG");

    // Other EXIF fields are kept. ensureSubdirectory creates the EXIF directory when it is absent,
    // and setEntry replaces any maker note already there.
    tiff::Tree exif = existingExif(layout->segments);
    const std::string note = appleMakerNote(assetIdentifier);
    exif.root.ensureSubdirectory(tiff::exifDirectoryTag)
        .setEntry(
            {makerNoteTag, tiff::FieldType::undefined, static_cast<uint32_t>(note.size()), note});
    const std::string payload = std::string(exifSignature) + tiff::write(exif);
    // The payload plus its two length bytes must fit in 0xFFFF, so 65533 bytes is the largest
    // payload allowed.
    if (payload.size() > maximumSegmentPayload)
        return makeError(ErrorCode::encodingFailed, "the EXIF does not fit its JPEG segment");

    std::string out = "\xFF\xD8";
    bool exifWritten = false;
    for (const auto& segment : layout->segments) {
        // EXIF comes first, after a JFIF header if the file starts with one.
        if (!exifWritten && segment.marker != app0) {
            appendSegment(out, app1, payload);
            exifWritten = true;
        }
        // Old EXIF segments are dropped so only the rebuilt one remains.
        if (!isExif(segment))
            appendSegment(out, segment.marker, segment.payload);
    }
    if (!exifWritten)
        appendSegment(out, app1, payload);
    out += layout->scan;
    return out;
}

std::optional<std::string> assetIdentifier(std::string_view jpeg) {
    const auto layout = splitJpeg(jpeg);
    if (!layout)
        return std::nullopt;
    const tiff::Tree exif = existingExif(layout->segments);
    // With no EXIF subdirectory there is no maker note to read.
    const tiff::Directory* exifDirectory = exif.root.subdirectory(tiff::exifDirectoryTag);
    if (!exifDirectory)
        return std::nullopt;
    for (const auto& entry : exifDirectory->entries) {
        if (entry.tag != makerNoteTag)
            continue;
        // A maker-note entry that is not in this note format ends the search with none.
        const auto note = appleMakerNoteDirectory(entry.value);
        if (!note)
            return std::nullopt;
        for (const auto& field : note->entries) {
            if (field.tag != assetIdentifierTag || field.type != tiff::FieldType::ascii)
                continue;
            // ASCII values end at the first NUL, and an empty identifier counts as none.
            std::string text = field.value.substr(0, field.value.find('\0'));
            if (text.empty())
                return std::nullopt;
            return text;
        }
    }
    return std::nullopt;
}

foundation::Status writeJpegWithAssetIdentifier(const std::filesystem::path& source,
                                                const std::filesystem::path& destination,
                                                std::string_view assetIdentifier) {
    // Read errors are passed through unchanged.
    auto bytes = foundation::readFile(source);
    if (!bytes)
        return bytes.error();
    // Anything that does not start with the start-of-image marker is decoded and re-encoded. A
    // JPEG is rewritten without recompressing its picture.
    if (!isJpeg(*bytes)) {
        auto encoded = encodedAsJpeg(*bytes);
        if (!encoded)
            return encoded.error();
        bytes = std::move(*encoded);
    }
    auto paired = jpegWithAssetIdentifier(*bytes, assetIdentifier);
    if (!paired)
        return paired.error();
    return foundation::writeAtomically(destination, *paired);
}

} // namespace imageio
