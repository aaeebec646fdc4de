/*
 * Writes a QuickTime movie in one pass. create writes the file type and a 16-byte placeholder
 * header for the media data. appendSample streams each sample's bytes straight into the media data
 * and records its offset, size, times and sync flag. finish fills in missing durations, overwrites
 * the placeholder with the final media size, appends the header box from movieBox and closes the
 * file. position_ counts every byte written and is the only source of sample offsets and the media
 * size. Calls run create, then adds, samples and metadata, then finish once.
 */
#include "media/QuickTimeWriter.h"

#include "media/MediaError.h"
#include "media/QuickTimeBoxes.h"

#include <cerrno>
#include <cstring>

namespace media {
namespace {

using detail::box;
using detail::ByteWriter;

std::string fileType() {
    // The major brand, minor version 0 and one compatible brand make a 20-byte box, so the media
    // data starts at offset 20.
    return box("ftyp", ByteWriter().bytes("qt  ").u32(0).bytes("qt  ").take());
}

// A "wide" box that the media data's header grows into when it needs a 64-bit size, then the
// media data's own header, its size still unknown.
std::string mediaDataHeader() {
    // Both boxes are 8 bytes, so finish can replace them with either size form in place.
    return box("wide", {}) + box("mdat", {});
}

// A sample whose duration its source left out lasts until the next one, and the last as long as
// the one before it.
void fillInDurations(QuickTimeWriter::Track& track) {
    auto& samples = track.samples;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Only a duration of zero or less is filled in. Decode times 0, 1001 and 2002 with no
        // durations give 1001 each, the last copying the one before; a lone sample gets 1.
        if (samples[i].duration > 0)
            continue;
        if (i + 1 < samples.size())
            samples[i].duration = samples[i + 1].decodeTime - samples[i].decodeTime;
        else
            samples[i].duration = i > 0 ? samples[i - 1].duration : 1;
    }
}

} // namespace

foundation::Expected<std::unique_ptr<QuickTimeWriter>>
QuickTimeWriter::create(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return mediaError("cannot create " + path.string() + ": " + std::strerror(errno));
    std::unique_ptr<QuickTimeWriter> writer(new QuickTimeWriter(file, path));
    if (auto status = writer->writeBytes(fileType()); !status)
        return status.error();
    // This records where the placeholder begins, so finish can seek back to it.
    writer->mediaDataStart_ = writer->position_;
    if (auto status = writer->writeBytes(mediaDataHeader()); !status)
        return status.error();
    return writer;
}

QuickTimeWriter::QuickTimeWriter(std::FILE* file, std::filesystem::path path)
    : file_(file), path_(std::move(path)) {}

QuickTimeWriter::~QuickTimeWriter() {
    if (file_ != nullptr)
        std::fclose(file_);
}

int QuickTimeWriter::addVideoTrack(VideoFormat format, int timescale) {
    auto track = std::make_unique<Track>();
    track->kind = TrackKind::video;
    track->timescale = timescale;
    track->video = std::move(format);
    tracks_.push_back(std::move(track));
    // Indices follow the order of the adds across all kinds and are what appendSample takes.
    return static_cast<int>(tracks_.size()) - 1;
}

int QuickTimeWriter::addAudioTrack(AudioFormat format, int timescale) {
    auto track = std::make_unique<Track>();
    track->kind = TrackKind::audio;
    track->timescale = timescale;
    track->audio = std::move(format);
    tracks_.push_back(std::move(track));
    return static_cast<int>(tracks_.size()) - 1;
}

int QuickTimeWriter::addMetadataTrack(std::vector<MetadataSpecification> keys, int timescale) {
    auto track = std::make_unique<Track>();
    track->kind = TrackKind::metadata;
    track->timescale = timescale;
    track->keys = std::move(keys);
    tracks_.push_back(std::move(track));
    return static_cast<int>(tracks_.size()) - 1;
}

void QuickTimeWriter::setMetadata(std::vector<MetadataItem> items) {
    metadata_ = std::move(items);
}

foundation::Status QuickTimeWriter::appendSample(int track, const Sample& sample) {
    if (track < 0 || track >= static_cast<int>(tracks_.size()))
        return mediaError("no such track");
    if (sample.presentationTime < sample.decodeTime)
        return mediaError("a sample is shown before it is decoded");
    auto& samples = tracks_[track]->samples;
    // Decode times must rise strictly, which the timing and edit computations rely on.
    if (!samples.empty() && sample.decodeTime <= samples.back().decodeTime)
        return mediaError("samples must come in decode order");
    // The offset is taken before writing, so it points at the sample's first byte.
    const uint64_t offset = position_;
    if (auto status = writeBytes(sample.data); !status)
        return status;
    samples.push_back({offset, static_cast<uint32_t>(sample.data.size()), sample.decodeTime,
                       sample.presentationTime, sample.duration, sample.isSync});
    return {};
}

foundation::Expected<std::string>
QuickTimeWriter::timedMetadataSample(const std::vector<MetadataSpecification>& keys,
                                     const std::vector<MetadataItem>& items) {
    std::string sample;
    for (std::size_t index = 0; index < keys.size(); ++index) {
        for (const auto& item : items) {
            // An item matches when keySpace, "/" and key equal the identifier; unmatched items are
            // dropped and the output follows the order of keys.
            if (keys[index].identifier != item.keySpace + "/" + item.key)
                continue;
            auto value = detail::encodedValue(item);
            if (!value)
                return value.error();
            // Each entry is its size (8 plus the value), the 1-based local id of the key, then the
            // value.
            sample += ByteWriter().u32(8 + value->size()).u32(index + 1).bytes(*value).take();
        }
    }
    return sample;
}

foundation::Status QuickTimeWriter::finish() {
    // This counts the mdat header and the data. After one 1000-byte sample, position is 1036, and
    // 1036 - 20 - 8 gives 1008.
    const uint64_t mediaDataSize = position_ - mediaDataStart_ - 8;
    // Both forms are 16 bytes; the 64-bit form takes the wide box's space, with size field 1 and a
    // size 8 larger to cover that space.
    const std::string header =
        mediaDataSize <= 0xFFFFFFFF
            ? ByteWriter().bytes(box("wide", {})).u32(mediaDataSize).bytes("mdat").take()
            : ByteWriter().u32(1).bytes("mdat").u64(mediaDataSize + 8).take();
    std::vector<const Track*> tracks;
    for (const auto& track : tracks_) {
        // Durations must be filled before movieBox, because the timing tables and edits read them.
        fillInDurations(*track);
        tracks.push_back(track.get());
    }
    const std::string movie = detail::movieBox(tracks, metadata_);
    // Seeks back, overwrites the placeholder, then returns to the end so the header box is
    // appended after the media.
    if (std::fseek(file_, static_cast<long>(mediaDataStart_), SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), file_) != header.size() ||
        std::fseek(file_, 0, SEEK_END) != 0)
        return fileError("cannot write the media data's size");
    if (auto status = writeBytes(movie); !status)
        return status;
    const int closed = std::fclose(file_);
    // Cleared so the destructor does not close the file again.
    file_ = nullptr;
    if (closed != 0)
        return fileError("cannot finish the movie");
    return {};
}

foundation::Status QuickTimeWriter::writeBytes(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        return fileError("cannot write the movie");
    // Advanced only after a complete write.
    position_ += bytes.size();
    return {};
}

foundation::Error QuickTimeWriter::fileError(std::string_view operation) const {
    // Reads errno when called, so it must follow the failing call directly.
    return mediaError(std::string(operation) + " " + path_.string() + ": " + std::strerror(errno));
}

} // namespace media
