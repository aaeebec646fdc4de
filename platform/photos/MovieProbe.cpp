#include "photos/MovieProbe.h"

#include "imageio/PictureLimits.h"
#include "libav/Handles.h"
#include "libav/PictureLimits.h"
#include "photos/PhotosError.h"

#include <memory>
#include <string>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace photos {
namespace {

struct PictureSize {
    int width = 0;
    int height = 0;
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

AVStream* pictureStream(const AVFormatContext& context) {
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        AVStream* stream = context.streams[i];
        // Cover art is a still picture stored as a one-frame stream, not the movie's picture.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

// Sends the stream's next packet to the decoder, or the end of the stream after its last one.
int sendNextPacket(AVFormatContext& input, const AVStream& stream, AVCodecContext& decoder,
                   AVPacket& packet) {
    for (;;) {
        const int read = av_read_frame(&input, &packet);
        if (read == AVERROR_EOF)
            return avcodec_send_packet(&decoder, nullptr);
        if (read < 0)
            return read;
        if (packet.stream_index != stream.index) {
            av_packet_unref(&packet);
            continue;
        }
        const int sent = avcodec_send_packet(&decoder, &packet);
        av_packet_unref(&packet);
        return sent;
    }
}

// The size of the stream's first picture as its decoder reports it. The container's width and
// height are only a claim: an edited header could carry a huge stream past a check of them. The
// decoder keeps to the platform's picture limits, so a larger picture fails before it is
// decoded whole.
foundation::Expected<PictureSize> decodedPictureSize(AVFormatContext& input, AVStream& stream,
                                                     const std::filesystem::path& file) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return notAMovie(file, "no decoder for its picture");
    libav::CodecContextPtr decoder(avcodec_alloc_context3(codec));
    libav::PacketPtr packet(av_packet_alloc());
    libav::FramePtr frame(av_frame_alloc());
    if (!decoder || !packet || !frame)
        return makeError(ErrorCode::internalError, "out of memory");
    if (const int copied = avcodec_parameters_to_context(decoder.get(), stream.codecpar);
        copied < 0)
        return notAMovie(file, libavText(copied));
    decoder->thread_count = 1;
    libav::limitPictureSize(*decoder);
    if (const int opened = avcodec_open2(decoder.get(), codec, nullptr); opened < 0)
        return notAMovie(file, libavText(opened));
    for (unsigned i = 0; i < input.nb_streams; ++i)
        if (input.streams[i] != &stream)
            input.streams[i]->discard = AVDISCARD_ALL;

    for (;;) {
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received == 0)
            return PictureSize{frame->width, frame->height};
        if (received == AVERROR_EOF)
            return notAMovie(file, "its picture has no frame");
        if (received != AVERROR(EAGAIN))
            return notAMovie(file, "its picture does not decode: " + libavText(received));
        if (const int sent = sendNextPacket(input, stream, *decoder, *packet); sent < 0)
            return notAMovie(file, "its picture does not decode: " + libavText(sent));
    }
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
    libav::FormatContextPtr input(opened);

    AVStream* stream = pictureStream(*input);
    if (!stream)
        return notAMovie(file, "it has no picture");
    const auto size = decodedPictureSize(*input, *stream, file);
    if (!size)
        return size.error();
    // A decoder that hands over the packet's own bytes (raw pictures) never asks the limited
    // allocator for memory.
    if (!imageio::isPictureSizeAllowed(size->width, size->height))
        return notAMovie(file, "its picture is too large");
    const AVDictionaryEntry* identifier =
        av_dict_get(input->metadata, contentIdentifierKey, nullptr, AV_DICT_MATCH_CASE);
    return MovieInfo{size->width, size->height,
                     identifier && identifier->value ? identifier->value : ""};
}

} // namespace photos
