/*
 * Decodes JPEG, PNG or GIF bytes into an RGBA graphics::Image. decodeImage sniffs the format and
 * rejects input too large for an int-sized libavcodec packet. It then hands JPEG to libjpeg-turbo,
 * and PNG or GIF to a single-packet libavcodec decode whose first frame is converted to RGBA.
 * Failures come back as error values carrying the library's own message.
 */
#include "imageio/ImageDecoder.h"

#include "foundation/FileIO.h"
#include "imageio/ImageFormat.h"
#include "imageio/ImageIOError.h"
#include "imageio/PictureLimits.h"
#include "libav/Handles.h"
#include "libav/PictureLimits.h"
#include "libav/PixelConversion.h"

#include <cstring>
#include <string>
#include <turbojpeg.h>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

namespace imageio {
namespace {

struct TurboJpegDeleter {
    // The handle is freed by tjDestroy on every return path of decodeJpeg.
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboJpegHandle = std::unique_ptr<void, TurboJpegDeleter>;

using ImageResult = foundation::Expected<std::shared_ptr<const graphics::Image>>;

foundation::Error libavError(int code, const std::string& what) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror fills the zeroed buffer with a readable message for the libav error code.
    av_strerror(code, text, sizeof text);
    return makeError(ErrorCode::corruptData, what + ": " + text);
}

foundation::Error turboJpegError(void* handle, const std::string& what) {
    return makeError(ErrorCode::corruptData, what + ": " + tjGetErrorStr2(handle));
}

ImageResult decodeJpeg(std::string_view bytes) {
    TurboJpegHandle handle(tjInitDecompress());
    if (!handle)
        return makeError(ErrorCode::corruptData, "cannot start the JPEG decoder");
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // Reading the header first gives the size, so the limits can be checked and the buffer sized
    // before any pixel is decoded.
    if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) !=
        0)
        return turboJpegError(handle.get(), "JPEG header");
    if (width <= 0 || height <= 0)
        return makeError(ErrorCode::corruptData, "JPEG header: no picture size");
    // A refused picture size stops here, before width·height·4 bytes are allocated.
    if (auto status = checkPixelSize(width, height); !status)
        return status.error();

    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Pitch 0 packs rows width·4 bytes apart, matching Image's unpadded layout. A result that is
    // only a warning still yields the decoded picture.
    if (tjDecompress2(handle.get(), data, size, rgba.data(), width, 0, height, TJPF_RGBA, 0) != 0 &&
        tjGetErrorCode(handle.get()) != TJERR_WARNING)
        return turboJpegError(handle.get(), "JPEG data");
    // The image keeps the default scale of 1.
    return graphics::Image::make(width, height, std::move(rgba));
}

// PNG files and GIF files are each one packet to their libavcodec decoder: both decoders read
// the file header from the packet, and the GIF decoder stops after the first image.
ImageResult decodeWithLibav(AVCodecID codecId, std::string_view bytes) {
    const AVCodec* codec = avcodec_find_decoder(codecId);
    if (!codec)
        return makeError(ErrorCode::corruptData, "no decoder for the format");
    libav::CodecContextPtr context(avcodec_alloc_context3(codec));
    libav::PacketPtr packet(av_packet_alloc());
    libav::FramePtr frame(av_frame_alloc());
    if (!context || !packet || !frame)
        return makeError(ErrorCode::corruptData, "out of memory");
    // A single decoder thread keeps the whole decode on the calling thread.
    context->thread_count = 1;
    // Set before avcodec_open2 so the limit is in place when the decoder opens.
    libav::limitPictureSize(*context);
    if (int result = avcodec_open2(context.get(), codec, nullptr); result < 0)
        return libavError(result, "opening the decoder");

    // av_new_packet adds zeroed padding after the data, which is why decodeImage keeps the size
    // below INT32_MAX minus that padding.
    if (int result = av_new_packet(packet.get(), static_cast<int>(bytes.size())); result < 0)
        return libavError(result, "image data");
    std::memcpy(packet->data, bytes.data(), bytes.size());
    if (int result = avcodec_send_packet(context.get(), packet.get()); result < 0)
        return libavError(result, "image data");
    // A null packet marks the end of the stream, so the decoder releases its frame now instead of
    // waiting for more input.
    if (int result = avcodec_send_packet(context.get(), nullptr); result < 0)
        return libavError(result, "image data");
    // Only the first frame is received, so a GIF's later images are never requested.
    if (int result = avcodec_receive_frame(context.get(), frame.get()); result < 0)
        return libavError(result, "image data");
    if (frame->width <= 0 || frame->height <= 0)
        return makeError(ErrorCode::corruptData, "image data: no picture size");

    // The frame's own format and line sizes describe its planes, and the output keeps the frame's
    // width and height.
    const libav::SourcePixels source{frame->data, frame->linesize,
                                     static_cast<AVPixelFormat>(frame->format), frame->width,
                                     frame->height};
    return libav::convertToRgba(source, frame->width, frame->height);
}

} // namespace

foundation::Expected<std::shared_ptr<const graphics::Image>> decodeImage(std::string_view bytes) {
    const auto format = imageFormat(bytes);
    if (!format)
        return makeError(ErrorCode::unknownFormat, "not a JPEG, PNG or GIF image");
    // Keeps the size plus padding within the int that av_new_packet takes. For example, a 2 GiB
    // input fails with unsupportedSize, whatever its format.
    if (bytes.size() > static_cast<size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE)
        return makeError(ErrorCode::unsupportedSize, "image data too large");
    switch (*format) {
    case ImageFormat::jpeg:
        return decodeJpeg(bytes);
    case ImageFormat::png:
        return decodeWithLibav(AV_CODEC_ID_PNG, bytes);
    case ImageFormat::gif:
        return decodeWithLibav(AV_CODEC_ID_GIF, bytes);
    }
    // Reached only if the format holds a value outside the three cases above.
    return makeError(ErrorCode::unknownFormat, "not a JPEG, PNG or GIF image");
}

foundation::Expected<std::shared_ptr<const graphics::Image>>
decodeImageFile(const std::filesystem::path& path) {
    // Read errors from the file are passed through unchanged.
    auto bytes = foundation::readFile(path);
    if (!bytes)
        return bytes.error();
    return decodeImage(*bytes);
}

} // namespace imageio
