/*
 * Compresses an RGBA image to JPEG bytes with libjpeg-turbo; the encoder handle and the output
 * buffer the encoder allocates are held by deleters, so every return frees them.
 */
#include "imageio/JpegEncoder.h"

#include "imageio/ImageIOError.h"

#include <algorithm>
#include <cmath>
#include <turbojpeg.h>

namespace imageio {
namespace {

struct TurboJpegDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct TurboJpegBufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// libjpeg's scale is 1..100; 0 would be rejected, so the lowest quality maps to 1.
int libjpegQuality(double quality) {
    if (std::isnan(quality))
        quality = 0;
    // 0.75 gives 75; 0.004 rounds to 0 and is raised to 1; 1.5 is clamped to 1.0 and gives 100.
    return std::clamp(static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), 1, 100);
}

} // namespace

foundation::Expected<std::string> encodeJpeg(const graphics::Image& image, double quality) {
    std::unique_ptr<void, TurboJpegDeleter> handle(tjInitCompress());
    if (!handle)
        return makeError(ErrorCode::encodingFailed, "cannot start the JPEG encoder");
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const int result = tjCompress2(handle.get(), image.rgba().data(), image.pixelWidth(),
                                   image.stride(), image.pixelHeight(), TJPF_RGBA, &output,
                                   &outputSize, TJSAMP_420, libjpegQuality(quality), 0);
    // Owned before the result is checked, so the buffer is freed on failure too; the bytes are
    // copied out before it goes.
    std::unique_ptr<unsigned char, TurboJpegBufferDeleter> owned(output);
    if (result != 0)
        return makeError(ErrorCode::encodingFailed,
                         std::string("JPEG encoding: ") + tjGetErrorStr2(handle.get()));
    return std::string(reinterpret_cast<const char*>(output), outputSize);
}

} // namespace imageio
