/*
 * Makes and alters movie fixtures for the media tests. Most start from ffmpeg through
 * testsupport::makeMedia, and some then patch bytes of the result: a JPEG frame size, the first
 * sample description's size or the track header's matrix. copyWithStillImageTime rewrites a movie
 * through AssetReader and AssetWriter, adding a content identifier and a timed still-image-time
 * marker. The last helpers read results back through ffprobe and ffmpeg as probed fields, every
 * picture as grey bytes, and a digest of the sound.
 */
#include "platform/media/MovieFixtures.h"

#include "media/AssetReader.h"
#include "media/AssetWriter.h"
#include "platform/imageio/MediaFixtures.h"
#include "support/TestSupport.h"

#include <future>
#include <stdexcept>

namespace movietest {
namespace {

// Writes value big-endian, most significant byte first, into the four bytes starting at at; the
// string must already hold them.
void putNumber(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
}

void require(bool condition, const std::string& step) {
    if (!condition)
        throw std::runtime_error("copying a movie failed: " + step);
}

// Unwraps an Expected or throws, adding the error's description to the step name when there is an
// error.
template <class T> T required(foundation::Expected<T> value, const std::string& step) {
    require(value.hasValue(), step + (value ? "" : ": " + value.error().description));
    return std::move(*value);
}

using media::AssetReader;

} // namespace

std::filesystem::path copyWithStillImageTime(const std::filesystem::path& source,
                                             const std::string& contentIdentifier,
                                             double stillTime) {
    constexpr const char* stillImageTimeKey = "com.apple.quicktime.still-image-time";
    // The copy goes to the sandbox as the source's stem plus .mov, whatever the source's
    // extension.
    const auto destination = testsupport::sandbox() / (source.stem().string() + ".mov");
    const auto sourceUrl = foundation::Url::fileUrl(source);
    auto videoReader = required(AssetReader::make(sourceUrl), "open the source");
    const auto videoTrack = videoReader->tracks(media::MediaType::video).at(0);
    const auto format = *videoReader->formatDescription(videoTrack);
    // Video is decoded and re-encoded through a writer input given the source track's size,
    // matrix, time base and frame rate.
    require(videoReader->addOutput(videoTrack, AssetReader::OutputMode::decoded), "video output");

    auto writer =
        required(media::AssetWriter::make(foundation::Url::fileUrl(destination)), "writer");
    auto videoInput = required(writer->addVideoInput({format.width, format.height, format.matrix,
                                                      format.timeBase, format.frameRate}),
                               "video input");
    std::shared_ptr<AssetReader> audioReader;
    std::shared_ptr<media::AssetWriterInput> audioInput;
    const auto audioTracks = videoReader->tracks(media::MediaType::audio);
    // Sound, when present, goes through a second reader on the same file and is copied unchanged
    // as passthrough; only the first audio track is used.
    if (!audioTracks.empty()) {
        audioReader = required(AssetReader::make(sourceUrl), "open the sound");
        audioReader->addOutput(audioTracks[0], AssetReader::OutputMode::passthrough);
        audioInput =
            required(writer->addPassthroughInput(*audioReader->formatDescription(audioTracks[0])),
                     "sound input");
    }
    writer->setMetadata({{"mdta", "com.apple.quicktime.content.identifier", contentIdentifier,
                          media::metadataDataTypeUTF8}});
    auto metadataInput = writer->addTimedMetadataInput(
        {{std::string("mdta/") + stillImageTimeKey, media::metadataDataTypeInt8}});
    // Inputs and metadata are all set up before startWriting; the timed group and samples are
    // appended after it.
    require(writer->startWriting(), "start");

    const int timescale = format.timeBase.den;
    // Times use the video's time base: with a base of 1/12800 and 25 frames per second, a still
    // time of 1.0 gives start {12800, 12800} and a frame of 12800 × 1 / 25 = 512 ticks; both
    // truncate toward zero.
    const media::MediaTime start{static_cast<int64_t>(stillTime * timescale), timescale};
    const media::MediaTime frame{timescale * format.frameRate.den / format.frameRate.num,
                                 timescale};
    // One group holding the still-image-time item with value 0, lasting one frame from the start
    // time.
    require(metadataInput->appendTimedMetadataGroup(
                {{{"mdta", stillImageTimeKey, int64_t{0}, media::metadataDataTypeInt8}},
                 {start, frame}}),
            "still-image time");

    require(videoReader->startReading(), "read the video");
    // Reads until copyNextSampleBuffer comes back empty; all video is appended before any sound.
    while (auto sample = videoReader->copyNextSampleBuffer())
        require(videoInput->append(*sample), "append a picture");
    if (audioReader) {
        require(audioReader->startReading(), "read the sound");
        while (auto sample = audioReader->copyNextSampleBuffer())
            require(audioInput->append(*sample), "append sound");
    }
    std::promise<void> finished;
    // finishWriting reports through a callback; the promise blocks until it runs, and the writer's
    // status then tells whether writing completed.
    writer->finishWriting([&] { finished.set_value(); });
    finished.get_future().wait();
    require(writer->status() == media::AssetWriter::Status::completed, "finish");
    return destination;
}

std::filesystem::path testPattern(const std::string& name, const std::string& extraArguments) {
    return testsupport::makeMedia(name, "-f lavfi -i testsrc=size=320x240:rate=25:duration=2 " +
                                            extraArguments + " -pix_fmt yuv420p");
}

std::filesystem::path jpegPictureMovie(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Unsubsampled pictures keep odd sides, which 4:2:0 would round down.
    return testsupport::makeMedia("jpeg-" + size + ".mov",
                                  "-f lavfi -i color=c=0x3366CC:size=" + size +
                                      ",format=yuvj444p -frames:v 1 -c:v mjpeg");
}

std::filesystem::path jpegPictureMovieClaiming(int width, int height) {
    // Starts from a real 16×16 MJPEG movie and changes only the size its JPEG frame headers claim,
    // saved beside it under a new name, so a decoder meets a picture whose data does not fill the
    // declared size.
    const auto small = jpegPictureMovie(16, 16);
    const auto path = small.parent_path() / ("jpeg-claiming-" + std::to_string(width) + "x" +
                                             std::to_string(height) + ".mov");
    testsupport::writeBytes(
        path, testsupport::withJpegFrameSize(testsupport::readBytes(small), width, height));
    return path;
}

std::filesystem::path withHeaderSize(const std::filesystem::path& movie, int width, int height) {
    std::string bytes = testsupport::readBytes(movie);
    // The first occurrence of the bytes stsd is taken as the sample description box.
    const size_t descriptions = bytes.find("stsd");
    if (descriptions == std::string::npos)
        throw std::runtime_error("no sample description in " + movie.string());
    // The box's type, version, flags and entry count, then the first entry's length and type,
    // its reserved bytes, data reference and pre-defined fields come before the width.
    const size_t widthAt = descriptions + 44;
    // Counting from the type: 4 type + 4 version and flags + 4 entry count + 4 entry length + 4
    // entry type + 6 reserved + 2 data reference + 16 pre-defined and reserved = 44; width and
    // height are 16-bit big-endian, so only values up to 65535 fit.
    bytes[widthAt] = char(width >> 8);
    bytes[widthAt + 1] = char(width & 0xFF);
    bytes[widthAt + 2] = char(height >> 8);
    bytes[widthAt + 3] = char(height & 0xFF);
    // The patched copy sits next to the movie with its claimed size in the name, such as
    // h264-64x64-header-80x80.mp4.
    const auto path =
        movie.parent_path() / (movie.stem().string() + "-header-" + std::to_string(width) + "x" +
                               std::to_string(height) + movie.extension().string());
    testsupport::writeBytes(path, bytes);
    return path;
}

std::filesystem::path h264PictureMovie(int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // One solid-colour H.264 picture in yuv420p.
    return testsupport::makeMedia(
        "h264-" + size + ".mp4",
        "-f lavfi -i color=c=0x3366CC:size=" + size +
            " -frames:v 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
}

std::filesystem::path turnedTestPattern(const std::string& name) {
    // The pattern is made, then patched and written back over the same file.
    const auto path = testPattern(name);
    std::string bytes = testsupport::readBytes(path);
    const auto header = bytes.find("tkhd");
    if (header == std::string::npos)
        throw std::runtime_error("no track header in " + path.string());
    // Version 0: 40 bytes of times, identifiers, layer and volume before the matrix.
    const std::size_t matrix = header + 4 + 40;
    const uint32_t one = 0x10000;
    // Nine values in row order with the first two columns in 16.16 fixed point: a point (x, y)
    // goes to (−y + 240, x), a quarter turn whose shift of 240 equals the pattern's height, so the
    // 320×240 picture lands 240 wide and 320 tall at positive coordinates.
    const uint32_t values[9] = {
        0,         one, 0,         static_cast<uint32_t>(-static_cast<int32_t>(one)), 0, 0,
        240 * one, 0,   0x40000000};
    for (int i = 0; i < 9; ++i)
        putNumber(bytes, matrix + 4 * i, values[i]);
    testsupport::writeBytes(path, bytes);
    return path;
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

std::string probe(const std::string& arguments, const std::filesystem::path& path) {
    // csv with p=0 prints bare values without section names, so callers can compare the text
    // directly.
    return testsupport::commandOutput("ffprobe -v error " + arguments + " -of csv=p=0 " +
                                      quoted(path));
}

std::vector<uint8_t> allPictures(const std::filesystem::path& path) {
    // Every frame decoded and converted to 8-bit grey, one byte per pixel, frames back to back.
    const std::string raw = testsupport::commandOutput(
        "ffmpeg -nostdin -v error -i " + quoted(path) + " -f rawvideo -pix_fmt gray -");
    return {raw.begin(), raw.end()};
}

std::string soundDigest(const std::filesystem::path& path) {
    // A file with no audio stream yields an empty digest instead of an ffmpeg error.
    if (probe("-select_streams a -show_entries stream=codec_type", path).empty())
        return {};
    // The audio packets are copied without decoding, so equal digests mean the sound passed
    // through unchanged.
    return testsupport::commandOutput("ffmpeg -nostdin -v error -i " + quoted(path) +
                                      " -map 0:a -c copy -f md5 -");
}

} // namespace movietest
