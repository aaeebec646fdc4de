/*
 * Tests imageio::writeJpegWithAssetIdentifier, jpegWithAssetIdentifier and assetIdentifier by
 * inspecting their JPEG output with the exiftool command-line program. Fixtures are made in the
 * sandbox with ffmpeg and may be given camera EXIF by exiftool. They are then passed through
 * paired(), which writes a copy that carries the identifier. The tests check that the identifier
 * is the only maker-note tag, and that existing EXIF fields, byte order and pixels survive. They
 * also check that an earlier note is replaced, that non-JPEG input is re-encoded, that bad input
 * fails without touching the destination, and that the identifier reads back.
 */
#include "imageio/ExifWriter.h"
#include "platform/imageio/MediaFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>

using testsupport::commandOutput;
using testsupport::makeMedia;
using testsupport::readBytes;

namespace {

constexpr const char* identifier = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Wraps the path in single quotes so the shell passes a path with spaces as one argument.
std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::string exiftool(const std::string& arguments, const std::filesystem::path& path) {
    return commandOutput("exiftool " + arguments + " " + quoted(path));
}

std::filesystem::path plainJpeg(const std::string& name) {
    return makeMedia(name, "-f lavfi -i testsrc=size=64x48 -frames:v 1");
}

// A photo as a camera leaves it: EXIF in the given byte order, with the fields we must keep.
std::filesystem::path cameraJpeg(const std::string& name, const std::string& byteOrder) {
    const auto path = plainJpeg(name);
    // The comment is longer than four bytes, so EXIF stores it outside its directory entry by
    // offset, and the writer must carry such values across. Orientation#= sets the numeric value
    // rather than exiftool's printed name.
    exiftool("-q -overwrite_original -ExifByteOrder=" + byteOrder +
                 " -Make=Acme -Model='Pocket 3' -DateTimeOriginal='2024:05:06 07:08:09'"
                 " -Orientation#=6 -GPSLatitude=48.5 -GPSLatitudeRef=N"
                 " -UserComment='a long comment that does not fit in four bytes'",
             path);
    return path;
}

std::filesystem::path paired(const std::filesystem::path& source, const std::string& id) {
    const auto destination = testsupport::sandbox() / ("paired-" + source.filename().string());
    // The description is streamed only when the check fails, so error() is not read from a
    // successful result.
    const auto status = imageio::writeJpegWithAssetIdentifier(source, destination, id);
    EXPECT_TRUE(status) << status.error().description;
    return destination;
}

// Every tag of the maker note, one "Name: value" per line.
std::string makerNoteTags(const std::filesystem::path& path) {
    return exiftool("-a -s -s -MakerNotes:all", path);
}

} // namespace

TEST(ExifWriter, WritesTheAssetIdentifierAsTheOnlyMakerNoteEntry) {
    const auto output = paired(plainJpeg("plain.jpg"), identifier);
    EXPECT_EQ(exiftool("-s3 -MediaGroupUUID", output), std::string(identifier) + "\n");
    EXPECT_EQ(makerNoteTags(output), "MediaGroupUUID: " + std::string(identifier) + "\n");
    // Big-endian is the byte order that a source without EXIF ends up with.
    EXPECT_EQ(exiftool("-s3 -ExifByteOrder", output), "Big-endian (Motorola, MM)\n");
    // exiftool warns about offsets that point outside their data.
    EXPECT_EQ(exiftool("-a -s3 -Warning", output), "");
}

TEST(ExifWriter, KeepsTheOtherPropertiesAndThePicture) {
    struct Case {
        const char* byteOrder;
        const char* expectedOrder;
    };
    for (const Case& c :
         {Case{"MM", "Big-endian (Motorola, MM)"}, Case{"II", "Little-endian (Intel, II)"}}) {
        SCOPED_TRACE(c.byteOrder);
        const auto source = cameraJpeg(std::string("camera-") + c.byteOrder + ".jpg", c.byteOrder);
        const auto output = paired(source, identifier);

        EXPECT_EQ(exiftool("-s3 -MediaGroupUUID", output), std::string(identifier) + "\n");
        EXPECT_EQ(exiftool("-s3 -ExifByteOrder", output), std::string(c.expectedOrder) + "\n");
        // -n makes exiftool print numeric values for every listed tag, so orientation and latitude
        // compare as raw numbers.
        const std::string kept = "-s -s -Make -Model -DateTimeOriginal -Orientation -n "
                                 "-GPSLatitude -GPSLatitudeRef -UserComment";
        EXPECT_EQ(exiftool(kept, output), exiftool(kept, source));
        // Decoded pixels must match exactly, because adding metadata must not re-encode a JPEG
        // source.
        EXPECT_EQ(testsupport::ffmpegRgba(output), testsupport::ffmpegRgba(source));
    }
}

TEST(ExifWriter, ReplacesAnEarlierMakerNote) {
    const auto first = paired(plainJpeg("first.jpg"), "FIRST-IDENTIFIER");
    const auto second = testsupport::sandbox() / "second.jpg";
    ASSERT_TRUE(imageio::writeJpegWithAssetIdentifier(first, second, identifier));
    EXPECT_EQ(makerNoteTags(second), "MediaGroupUUID: " + std::string(identifier) + "\n");
    // One EXIF segment: the old one is gone, not shadowed.
    EXPECT_EQ(commandOutput("exiftool -a -s3 -ExifByteOrder " + quoted(second)),
              "Big-endian (Motorola, MM)\n");
}

TEST(ExifWriter, EncodesOtherImageFormatsAsJpeg) {
    // Smooth colour, which JPEG's halved chroma keeps.
    const auto png =
        makeMedia("still.png", "-f lavfi -i gradients=size=96x64,format=rgb24 -frames:v 1");
    const auto output = paired(png, identifier);
    EXPECT_EQ(exiftool("-s3 -FileType -MediaGroupUUID", output),
              "JPEG\n" + std::string(identifier) + "\n");
    // A PSNR above 35 dB, which means a mean squared error under about 20.6, shows that the
    // re-encode kept the picture.
    EXPECT_GT(testsupport::psnr(testsupport::ffmpegRgba(output), testsupport::ffmpegRgba(png)), 35);
}

TEST(ExifWriter, FailsForWhatIsNoImageAndLeavesTheDestinationAlone) {
    const auto text = testsupport::sandbox() / "notes.jpg";
    testsupport::writeBytes(text, "not a picture at all");
    const std::string whole = readBytes(plainJpeg("whole.jpg"));
    const auto cut = testsupport::sandbox() / "cut.jpg";
    testsupport::writeBytes(cut, whole.substr(0, 20));
    // Images that end before their scan: nothing but the end, and every table but no picture.
    const auto onlyEnd = testsupport::sandbox() / "only-end.jpg";
    testsupport::writeBytes(onlyEnd, "\xFF\xD8\xFF\xD9");
    const auto endBeforeScan = testsupport::sandbox() / "end-before-scan.jpg";
    // The position of the start-of-scan marker; an end marker is spliced in just before it, so
    // every table comes before the end but no scan data does.
    const size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    testsupport::writeBytes(endBeforeScan, whole.substr(0, scan) + "\xFF\xD9" + whole.substr(scan));
    const auto destination = testsupport::sandbox() / "kept.jpg";
    testsupport::writeBytes(destination, "earlier");

    for (const auto& source :
         {text, cut, onlyEnd, endBeforeScan, testsupport::sandbox() / "missing.jpg"}) {
        SCOPED_TRACE(source.string());
        EXPECT_FALSE(imageio::writeJpegWithAssetIdentifier(source, destination, identifier));
        // Each failure must leave the earlier bytes in place, not an empty or partial file.
        EXPECT_EQ(readBytes(destination), "earlier");
    }
}

TEST(ExifWriter, SurvivesAnExifWhoseDirectoriesLoop) {
    using namespace std::string_literals;
    // IFD0 with one entry: the EXIF pointer, pointing back at IFD0.
    const std::string tiff =
        "MM\0\x2A\0\0\0\x08"s + "\0\x01"s + "\x87\x69\0\x04\0\0\0\x01\0\0\0\x08"s + "\0\0\0\0"s;
    const std::string exif = "Exif\0\0"s + tiff;
    const std::string jpeg = readBytes(plainJpeg("loop.jpg"));
    // The segment length counts its own two bytes, so 32 payload bytes give 34, which is written
    // high byte first.
    const std::size_t length = exif.size() + 2;
    // The new segment is inserted right after the two-byte start-of-image marker, ahead of the
    // fixture's own segments.
    const std::string crafted = jpeg.substr(0, 2) + "\xFF\xE1"s + static_cast<char>(length >> 8) +
                                static_cast<char>(length & 0xFF) + exif + jpeg.substr(2);

    // Passing means the in-memory writer finishes on a looping EXIF and still produces an
    // identifier that exiftool reads.
    auto output = imageio::jpegWithAssetIdentifier(crafted, identifier);
    ASSERT_TRUE(output) << output.error().description;
    const auto path = testsupport::sandbox() / "loop-out.jpg";
    testsupport::writeBytes(path, *output);
    EXPECT_EQ(exiftool("-s3 -MediaGroupUUID", path), std::string(identifier) + "\n");
}

TEST(ExifWriter, ReadsTheAssetIdentifierBackFromTheMakerNote) {
    const auto camera = cameraJpeg("read-camera.jpg", "II");
    const auto replaced = testsupport::sandbox() / "read-replaced.jpg";
    // The camera copy is first paired with EARLIER and then rewritten, so the replaced case reads
    // a file whose maker note was overwritten.
    ASSERT_TRUE(
        imageio::writeJpegWithAssetIdentifier(paired(camera, "EARLIER"), replaced, identifier));
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"written by us", readBytes(paired(plainJpeg("read-plain.jpg"), identifier)), identifier},
        {"replacing an earlier note", readBytes(replaced), identifier},
        {"camera EXIF without a maker note", readBytes(camera), std::nullopt},
        {"no EXIF", readBytes(plainJpeg("read-bare.jpg")), std::nullopt},
        {"not a JPEG", "not a picture at all", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a maker note written by the writer yields a value; camera EXIF, no EXIF, non-JPEG
        // bytes and empty input all give nullopt.
        EXPECT_EQ(imageio::assetIdentifier(c.bytes), c.expected);
    }
}
