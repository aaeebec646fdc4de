#pragma once

#include "foundation/Error.h"
#include "media/MetadataItem.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// Writes a QuickTime movie box by box: "ftyp" ("qt  "), the samples into one "mdat" as they
// come, and at the end the "moov" with one track per added stream (each with an edit list
// that starts it at time zero of its source), file-level metadata in the "mdta" key space and
// timed metadata tracks in the boxed ("mebx") format, which libavformat's muxer cannot write.
// Used by one thread at a time.
class QuickTimeWriter {
public:
    // H.264 pictures; `configuration` is the payload of the "avcC" box.
    struct VideoFormat {
        int width = 0;
        int height = 0;
        // The container's display matrix, a b u / c d v / tx ty w (16.16, u v w in 2.30).
        std::array<int32_t, 9> matrix{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
        std::string configuration;
    };
    // AAC; `audioSpecificConfig` is the decoder's configuration from the source.
    struct AudioFormat {
        int channels = 0;
        int sampleRate = 0;
        std::string audioSpecificConfig;
    };

    // Times count units of the track's time scale. A sample's presentation time is never
    // before its decode time.
    struct Sample {
        std::string_view data;
        int64_t decodeTime = 0;
        int64_t presentationTime = 0;
        int64_t duration = 0;
        bool isSync = true;
    };

    // Creates (or replaces) the file and writes the file type.
    [[nodiscard]] static foundation::Expected<std::unique_ptr<QuickTimeWriter>>
    create(const std::filesystem::path& path);
    ~QuickTimeWriter();
    QuickTimeWriter(const QuickTimeWriter&) = delete;
    QuickTimeWriter& operator=(const QuickTimeWriter&) = delete;

    // Each returns the new track's index for appendSample.
    int addVideoTrack(VideoFormat format, int timescale);
    int addAudioTrack(AudioFormat format, int timescale);
    int addMetadataTrack(std::vector<MetadataSpecification> keys, int timescale);
    // File-level items ("mdta" key space).
    void setMetadata(std::vector<MetadataItem> items);

    [[nodiscard]] foundation::Status appendSample(int track, const Sample& sample);
    // The sample of one timed metadata group, its items in the order of the track's keys.
    [[nodiscard]] static foundation::Expected<std::string>
    timedMetadataSample(const std::vector<MetadataSpecification>& keys,
                        const std::vector<MetadataItem>& items);

    // Writes the movie's header; the file is complete when this succeeds.
    [[nodiscard]] foundation::Status finish();

    struct Track;

private:
    explicit QuickTimeWriter(std::FILE* file, std::filesystem::path path);
    [[nodiscard]] foundation::Status writeBytes(std::string_view bytes);
    [[nodiscard]] foundation::Error fileError(std::string_view operation) const;

    std::FILE* file_;
    std::filesystem::path path_;
    uint64_t mediaDataStart_ = 0;
    uint64_t position_ = 0;
    std::vector<std::unique_ptr<Track>> tracks_;
    std::vector<MetadataItem> metadata_;
};

} // namespace media
