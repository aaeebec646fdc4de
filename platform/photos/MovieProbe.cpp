#include "photos/MovieProbe.h"

#include "photos/PhotosError.h"

#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace photos {
namespace {

struct InputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

// The one demuxer that reads QuickTime and MPEG-4 files.
constexpr const char* movieDemuxers = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr const char* contentIdentifierKey = "com.apple.quicktime.content.identifier";

foundation::Error notAMovie(const std::filesystem::path& file, const std::string& why) {
    return makeError(ErrorCode::invalidResource,
                     file.filename().string() + " is not a movie: " + why);
}

std::string libavText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

const AVStream* pictureStream(const AVFormatContext& context) {
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* stream = context.streams[i];
        // Cover art is a still picture stored as a one-frame stream, not the movie's picture.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->codecpar->width > 0 &&
            stream->codecpar->height > 0)
            return stream;
    }
    return nullptr;
}

} // namespace

foundation::Expected<MovieInfo> probeMovie(const std::filesystem::path& file) {
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        return makeError(ErrorCode::internalError, "out of memory");
    opened->format_whitelist = av_strdup(movieDemuxers);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // "file:" keeps a name with a colon from being taken for another protocol.
    const std::string address = "file:" + file.string();
    // On failure libavformat frees the context itself.
    const int result = avformat_open_input(&opened, address.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        return notAMovie(file, libavText(result));
    std::unique_ptr<AVFormatContext, InputDeleter> input(opened);

    const AVStream* stream = pictureStream(*input);
    if (!stream)
        return notAMovie(file, "it has no picture");
    const AVDictionaryEntry* identifier =
        av_dict_get(input->metadata, contentIdentifierKey, nullptr, AV_DICT_MATCH_CASE);
    return MovieInfo{stream->codecpar->width, stream->codecpar->height,
                     identifier && identifier->value ? identifier->value : ""};
}

} // namespace photos
