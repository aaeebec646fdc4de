/*
 * Serialises a QuickTime movie header from each track's recorded samples. Every box comes from
 * box(), which puts a 4-byte big-endian size (header included) and the type before the payload;
 * fullBox also adds a version byte and 24-bit flags. movieBox walks the tracks that have samples.
 * timesOf derives each track's durations and edit list, and trackBox nests the track header,
 * edits, media header, handlers, data reference and sample table. The sample table is built from
 * per-sample records as run-length timing, optional composition offsets, optional sync samples,
 * sizes and one chunk per sample. The file-level metadata box and encodedValue share the
 * well-known data-type numbering.
 */
#include "media/QuickTimeBoxes.h"

#include "media/MediaError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace media::detail {
namespace {

// QuickTime's customary movie time scale.
constexpr int64_t movieTimescale = 600;
// One in a number with 16 fraction bits, written as the movie's rate.
constexpr uint32_t fixedOne = 0x10000;

using Track = QuickTimeWriter::Track;

// "<space>/<key>" → its two parts; a bare key is in the "mdta" space.
std::pair<std::string, std::string> splitIdentifier(const std::string& identifier) {
    // Only the first slash splits, so "a/b/c" gives "a" and "b/c".
    const auto slash = identifier.find('/');
    if (slash == std::string::npos)
        return {metadataKeySpaceQuickTimeMetadata, identifier};
    return {identifier.substr(0, slash), identifier.substr(slash + 1)};
}

std::string fullBox(std::string_view type, uint8_t version, uint32_t flags,
                    std::string_view payload) {
    // Version and flags take four bytes ahead of the payload, and box counts them in the size.
    return box(type, ByteWriter().u8(version).u24(flags).bytes(payload).take());
}

std::string fourCC(uint32_t value) {
    return ByteWriter().u32(value).take();
}

// QuickTime names its handlers and compressors with a counted string.
std::string pascalString(std::string_view text) {
    // One count byte, then the text; the count keeps only the low 8 bits of the size.
    return ByteWriter().u8(text.size()).bytes(text).take();
}

int64_t toMovieTime(int64_t value, int timescale) {
    // Rescales and rounds to the nearest unit: 45000 at timescale 90000 becomes 300 movie units.
    return static_cast<int64_t>(
        std::llround(static_cast<double>(value) * movieTimescale / timescale));
}

struct Edit {
    int64_t duration = 0;  // movie time scale
    int64_t mediaTime = 0; // track time scale; -1 for an empty edit
};

struct TrackTimes {
    int64_t mediaDuration = 0;
    std::vector<Edit> edits;
    int64_t presentedDuration = 0;
};

// Presents the track from time zero of its source: a sample shown at source time t appears at
// movie time t. Samples that start late are preceded by an empty edit; priming or reordering
// delay before zero is skipped by starting the edit inside the media.
TrackTimes timesOf(const Track& track) {
    TrackTimes times;
    const auto& samples = track.samples;
    // The track must have samples; movieBox skips empty tracks before calling this.
    const int64_t firstDecode = samples.front().decodeTime;
    const auto& last = samples.back();
    // The media runs from the first decode time to the end of the last sample in decode order, in
    // the track's timescale.
    times.mediaDuration = last.decodeTime + last.duration - firstDecode;
    int64_t presentationEnd = 0;
    // The latest presentation end is taken rather than the last sample's, because with reordering
    // the last decoded sample need not be shown last.
    for (const auto& sample : samples)
        presentationEnd = std::max(presentationEnd, sample.presentationTime + sample.duration);
    if (firstDecode > 0) {
        // For example, a first decode at 9000 on timescale 90000 gives an empty edit of 60 movie
        // units, then the media from its start.
        times.edits.push_back({toMovieTime(firstDecode, track.timescale), -1});
        times.edits.push_back({toMovieTime(presentationEnd - firstDecode, track.timescale), 0});
    } else {
        // A first decode at -1024 (at 44100) makes the edit start 1024 units into the media, which
        // skips the part before zero.
        times.edits.push_back({toMovieTime(presentationEnd, track.timescale), -firstDecode});
    }
    for (const auto& edit : times.edits)
        times.presentedDuration += edit.duration;
    return times;
}

const std::array<int32_t, 9> identityMatrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};

ByteWriter& matrix(ByteWriter& out, const std::array<int32_t, 9>& values) {
    for (const int32_t value : values)
        out.u32(static_cast<uint32_t>(value));
    return out;
}

std::string movieHeader(int64_t duration, uint32_t nextTrackId) {
    ByteWriter out;
    out.u32(0).u32(0).u32(movieTimescale).u32(duration).u32(fixedOne).u16(0x100).zeros(10);
    matrix(out, identityMatrix);
    // Preview, poster, selection and current times.
    out.zeros(24).u32(nextTrackId);
    return fullBox("mvhd", 0, 0, out.take());
}

std::string trackHeader(const Track& track, uint32_t trackId, int64_t duration) {
    constexpr uint32_t enabledInMovie = 0x1 | 0x2;
    ByteWriter out;
    out.u32(0).u32(0).u32(trackId).u32(0).u32(duration).zeros(8).u16(0).u16(0);
    // Only audio tracks get a nonzero volume field.
    out.u16(track.kind == TrackKind::audio ? 0x100 : 0).u16(0);
    // A video track carries its own matrix; every other kind gets the identity.
    matrix(out, track.kind == TrackKind::video ? track.video.matrix : identityMatrix);
    const bool visual = track.kind == TrackKind::video;
    // The dimension goes in the upper 16 bits: 1920 is written as 0x07800000.
    out.u32(visual ? static_cast<uint32_t>(track.video.width) << 16 : 0);
    out.u32(visual ? static_cast<uint32_t>(track.video.height) << 16 : 0);
    return fullBox("tkhd", 0, enabledInMovie, out.take());
}

std::string editBox(const std::vector<Edit>& edits) {
    ByteWriter out;
    out.u32(edits.size());
    for (const auto& edit : edits)
        out.u32(edit.duration).u32(static_cast<uint32_t>(edit.mediaTime)).u16(1).u16(0);
    return box("edts", fullBox("elst", 0, 0, out.take()));
}

std::string mediaHeader(const Track& track, int64_t duration) {
    // "und", packed as ISO 639-2 letters.
    constexpr uint16_t undetermined = 0x55C4;
    ByteWriter out;
    // The track's own timescale and media duration, not the movie's.
    out.u32(0).u32(0).u32(track.timescale).u32(duration).u16(undetermined).u16(0);
    return fullBox("mdhd", 0, 0, out.take());
}

std::string handler(std::string_view componentType, std::string_view subtype,
                    std::string_view name) {
    ByteWriter out;
    // Component type, subtype, 12 zero bytes, then the counted name.
    out.bytes(componentType).bytes(subtype).zeros(12).bytes(pascalString(name));
    return fullBox("hdlr", 0, 0, out.take());
}

std::string mediaInformationHeader(TrackKind kind) {
    switch (kind) {
    case TrackKind::video:
        return fullBox("vmhd", 0, 1, ByteWriter().zeros(8).take());
    case TrackKind::audio:
        return fullBox("smhd", 0, 0, ByteWriter().zeros(4).take());
    case TrackKind::metadata:
        return fullBox("nmhd", 0, 0, {});
    }
    return {};
}

std::string dataInformation() {
    // One reference: the media is in this file.
    constexpr uint32_t selfContained = 1;
    const std::string reference = fullBox("alis", 0, selfContained, {});
    // The reference table holds a count of one, then that single alis entry.
    return box("dinf", fullBox("dref", 0, 0, ByteWriter().u32(1).bytes(reference).take()));
}

std::string videoSampleEntry(const QuickTimeWriter::VideoFormat& format) {
    constexpr uint32_t seventyTwoDpi = 72 << 16;
    std::string compressor = pascalString("H.264");
    // The count byte and the name are padded with zeros to 32 bytes.
    compressor.resize(32, '\0');
    ByteWriter out;
    out.zeros(6).u16(1).zeros(16).u16(format.width).u16(format.height);
    out.u32(seventyTwoDpi).u32(seventyTwoDpi).u32(0).u16(1).bytes(compressor);
    // The codec configuration is stored as given, inside an avcC box.
    out.u16(24).u16(0xFFFF).bytes(box("avcC", format.configuration));
    return box("avc1", out.take());
}

// An MPEG-4 descriptor with its length in the four-byte form.
std::string descriptor(uint8_t tag, std::string_view payload) {
    ByteWriter out;
    out.u8(tag);
    for (int shift = 21; shift > 0; shift -= 7)
        out.u8(0x80 | ((payload.size() >> shift) & 0x7F));
    out.u8(payload.size() & 0x7F).bytes(payload);
    return out.take();
}

std::string elementaryStreamDescriptor(const QuickTimeWriter::AudioFormat& format) {
    constexpr uint8_t mpeg4Audio = 0x40;
    constexpr uint8_t audioStream = (0x05 << 2) | 1;
    ByteWriter config;
    config.u8(mpeg4Audio).u8(audioStream).u24(0).u32(0).u32(0);
    config.bytes(descriptor(0x05, format.audioSpecificConfig));
    ByteWriter stream;
    stream.u16(0).u8(0).bytes(descriptor(0x04, config.take()));
    stream.bytes(descriptor(0x06, std::string(1, '\x02')));
    // Nests the descriptors: tag 3 holds a 16-bit id, a flags byte, tag 4 and tag 6; tag 4 holds
    // the codec fields and tag 5, which wraps the audio configuration.
    return fullBox("esds", 0, 0, descriptor(0x03, stream.take()));
}

std::string audioSampleEntry(const QuickTimeWriter::AudioFormat& format) {
    ByteWriter out;
    out.zeros(6).u16(1).u16(0).u16(0).u32(0).u16(format.channels).u16(16).u16(0).u16(0);
    // The rate goes in the upper 16 bits of the field.
    out.u32(static_cast<uint32_t>(format.sampleRate) << 16);
    out.bytes(elementaryStreamDescriptor(format));
    return box("mp4a", out.take());
}

std::string metadataSampleEntry(const std::vector<MetadataSpecification>& keys) {
    ByteWriter table;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto [space, key] = splitIdentifier(keys[i].identifier);
        const std::string declaration = box("keyd", space + key);
        const std::string dataType =
            box("dtyp", ByteWriter().u32(0).u32(wellKnownDataType(keys[i].dataType)).take());
        // Each key is a box whose type is its 1-based index as four bytes, holding keyd (space
        // then key, joined with no separator) and dtyp. These indices are the local ids that
        // timedMetadataSample writes.
        table.bytes(box(fourCC(i + 1), declaration + dataType));
    }
    return box("mebx", ByteWriter().zeros(6).u16(1).bytes(box("keys", table.take())).take());
}

std::string sampleEntry(const Track& track) {
    switch (track.kind) {
    case TrackKind::video:
        return videoSampleEntry(track.video);
    case TrackKind::audio:
        return audioSampleEntry(track.audio);
    case TrackKind::metadata:
        return metadataSampleEntry(track.keys);
    }
    return {};
}

std::string timeToSample(const Track& track) {
    std::vector<std::pair<uint32_t, int64_t>> runs;
    const auto& samples = track.samples;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Each sample's delta is the gap to the next decode time, and the last one uses its own
        // duration. Equal neighbours merge, so decode times 0, 3000, 6000, 9000 with a last
        // duration of 3000 give one run (4, 3000).
        int64_t delta = i + 1 < samples.size() ? samples[i + 1].decodeTime - samples[i].decodeTime
                                               : samples[i].duration;
        if (!runs.empty() && runs.back().second == delta)
            ++runs.back().first;
        else
            runs.emplace_back(1, delta);
    }
    ByteWriter out;
    out.u32(runs.size());
    for (const auto& [count, delta] : runs)
        out.u32(count).u32(delta);
    return fullBox("stts", 0, 0, out.take());
}

// Empty when every sample is shown at its decode time.
std::string compositionOffsets(const Track& track) {
    std::vector<std::pair<uint32_t, int64_t>> runs;
    bool reordered = false;
    for (const auto& sample : track.samples) {
        // appendSample rejects presentation before decode, so the offsets are never negative and
        // fit the unsigned field.
        const int64_t offset = sample.presentationTime - sample.decodeTime;
        reordered = reordered || offset != 0;
        if (!runs.empty() && runs.back().second == offset)
            ++runs.back().first;
        else
            runs.emplace_back(1, offset);
    }
    // Leaving out the box means each sample is shown at its decode time.
    if (!reordered)
        return {};
    ByteWriter out;
    out.u32(runs.size());
    for (const auto& [count, offset] : runs)
        out.u32(count).u32(static_cast<uint32_t>(offset));
    return fullBox("ctts", 0, 0, out.take());
}

// Empty when every sample is a sync sample.
std::string syncSamples(const Track& track) {
    std::vector<uint32_t> numbers;
    for (std::size_t i = 0; i < track.samples.size(); ++i)
        if (track.samples[i].isSync)
            numbers.push_back(i + 1);
    // Sample numbers are 1-based; the box is left out when every sample is sync.
    if (numbers.size() == track.samples.size())
        return {};
    ByteWriter out;
    out.u32(numbers.size());
    for (const uint32_t number : numbers)
        out.u32(number);
    return fullBox("stss", 0, 0, out.take());
}

std::string sampleSizes(const Track& track) {
    ByteWriter out;
    // A common size of 0 means a size follows for each sample.
    out.u32(0).u32(track.samples.size());
    for (const auto& sample : track.samples)
        out.u32(sample.size);
    return fullBox("stsz", 0, 0, out.take());
}

// One sample per chunk, so each sample's offset is its chunk's.
std::string chunkTables(const Track& track) {
    const std::string sampleToChunk =
        fullBox("stsc", 0, 0, ByteWriter().u32(1).u32(1).u32(1).u32(1).take());
    // If any offset exceeds 32 bits, every entry switches to 64 bits in a co64 box.
    const bool large = std::any_of(track.samples.begin(), track.samples.end(), [](const auto& s) {
        return s.offset > std::numeric_limits<uint32_t>::max();
    });
    ByteWriter out;
    out.u32(track.samples.size());
    for (const auto& sample : track.samples)
        large ? out.u64(sample.offset) : out.u32(sample.offset);
    return sampleToChunk + fullBox(large ? "co64" : "stco", 0, 0, out.take());
}

std::string sampleTable(const Track& track) {
    const std::string description =
        fullBox("stsd", 0, 0, ByteWriter().u32(1).bytes(sampleEntry(track)).take());
    // stsd comes first, then timing, then the optional ctts and stss, then the sizes and the chunk
    // tables.
    return box("stbl", description + timeToSample(track) + compositionOffsets(track) +
                           syncSamples(track) + sampleSizes(track) + chunkTables(track));
}

struct HandlerNames {
    const char* subtype;
    const char* name;
};

HandlerNames handlerNames(TrackKind kind) {
    switch (kind) {
    case TrackKind::video:
        return {"vide", "Core Media Video"};
    case TrackKind::audio:
        return {"soun", "Core Media Audio"};
    case TrackKind::metadata:
        return {"meta", "Core Media Metadata"};
    }
    return {"", ""};
}

std::string trackBox(const Track& track, uint32_t trackId, const TrackTimes& times) {
    const auto names = handlerNames(track.kind);
    const std::string mediaInformation =
        box("minf", mediaInformationHeader(track.kind) +
                        handler("dhlr", "alis", "Core Media Data Handler") + dataInformation() +
                        sampleTable(track));
    const std::string media =
        box("mdia", mediaHeader(track, times.mediaDuration) +
                        handler("mhlr", names.subtype, names.name) + mediaInformation);
    // The track header carries the presented duration in movie units, while mdhd carries the media
    // duration in the track's units.
    return box("trak",
               trackHeader(track, trackId, times.presentedDuration) + editBox(times.edits) + media);
}

// QuickTime's metadata box: no version of its own, a "mdta" handler, the keys and the values.
std::string metadataBox(const std::vector<MetadataItem>& items) {
    const std::string handlerBox =
        fullBox("hdlr", 0, 0, ByteWriter().u32(0).bytes("mdta").zeros(12).u8(0).take());
    ByteWriter keys;
    keys.u32(items.size());
    ByteWriter values;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // The entry size is 8 plus the key, which counts the size field and a four-byte keySpace.
        keys.u32(8 + item.key.size()).bytes(item.keySpace).bytes(item.key);
        // An item whose value cannot be encoded still gets a data box, with no value bytes.
        auto value = encodedValue(item);
        const std::string data = box("data", ByteWriter()
                                                 .u32(wellKnownDataType(item.dataType))
                                                 .u32(0)
                                                 .bytes(value ? *value : std::string())
                                                 .take());
        // The values are keyed by the 1-based index of their entry in keys, so both lists share
        // one order.
        values.bytes(box(fourCC(i + 1), data));
    }
    return box("meta",
               handlerBox + fullBox("keys", 0, 0, keys.take()) + box("ilst", values.take()));
}

} // namespace

std::string box(std::string_view type, std::string_view payload) {
    // The size counts the 8-byte header, so an empty payload gives a box of size 8.
    return ByteWriter().u32(8 + payload.size()).bytes(type).bytes(payload).take();
}

uint32_t wellKnownDataType(std::string_view dataType) {
    if (dataType == metadataDataTypeUTF8)
        return 1;
    if (dataType == metadataDataTypeInt8)
        return 65;
    if (dataType == metadataDataTypeInt16)
        return 66;
    if (dataType == metadataDataTypeInt32)
        return 67;
    if (dataType == metadataDataTypeInt64)
        return 74;
    // Any name not listed here maps to 0.
    return 0;
}

foundation::Expected<std::string> encodedValue(const MetadataItem& item) {
    if (const auto* text = std::get_if<std::string>(&item.value)) {
        if (item.dataType != metadataDataTypeUTF8)
            return mediaError("text metadata must be UTF-8: " + item.key);
        return *text;
    }
    const int64_t number = std::get<int64_t>(item.value);
    const uint32_t type = wellKnownDataType(item.dataType);
    // Width in bytes for each type number; any other type leaves 0.
    const int width = type == 65 ? 1 : type == 66 ? 2 : type == 67 ? 4 : type == 74 ? 8 : 0;
    if (width == 0)
        return mediaError("no integer data type for " + item.key + ": " + item.dataType);
    ByteWriter out;
    // Big-endian, keeping the low bytes of the two's complement, so -2 as Int16 becomes FF FE.
    for (int i = width - 1; i >= 0; --i)
        out.u8((static_cast<uint64_t>(number) >> (8 * i)) & 0xFF);
    return out.take();
}

std::string movieBox(const std::vector<const Track*>& tracks,
                     const std::vector<MetadataItem>& metadata) {
    std::string trackBoxes;
    int64_t movieDuration = 0;
    // Ids run from 1 only over tracks that have samples, so empty tracks leave no gaps.
    uint32_t trackId = 0;
    for (const Track* track : tracks) {
        if (track->samples.empty())
            continue;
        const TrackTimes times = timesOf(*track);
        movieDuration = std::max(movieDuration, times.presentedDuration);
        trackBoxes += trackBox(*track, ++trackId, times);
    }
    // The metadata box is added only when there are items.
    return box("moov", movieHeader(movieDuration, trackId + 1) + trackBoxes +
                           (metadata.empty() ? std::string() : metadataBox(metadata)));
}

} // namespace media::detail
