// Pictures of many widths through every path that hands a buffer of ours to libswscale or
// libjpeg-turbo. Their vector code writes whole blocks past the end of a row for about half of
// all widths; the sanitizers cannot see writes made inside those uninstrumented libraries, so
// builds without sanitizers also run this program under Valgrind, which does.
#include "MediaTestSupport.h"
#include "imageio/ImageDecoder.h"
#include "imageio/ImageScaling.h"
#include "imageio/JpegEncoder.h"
#include "libav/PixelConversion.h"
#include "media/internal/FrameScaler.h"
#include "media/internal/PicturePool.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

struct PictureSize {
    int width;
    int height;
};

// Widths whose rows end at every offset within libswscale's blocks, and a few large ones (kept
// short, as Valgrind runs every pixel about fifty times slower).
const PictureSize sizes[] = {
    {2, 48},   {8, 48},   {24, 48},  {31, 47},   {200, 48}, {250, 48},
    {266, 48}, {300, 48}, {356, 48}, {1000, 16}, {1920, 8}, {4096, 4},
};

struct Scaling {
    PictureSize source;
    PictureSize destination;
};

// Same size for every width, then shrinking and enlarging into widths of both kinds.
std::vector<Scaling> scalings() {
    std::vector<Scaling> all;
    for (const auto& size : sizes)
        all.push_back({size, size});
    all.push_back({{640, 48}, {266, 20}});
    all.push_back({{300, 48}, {250, 40}});
    all.push_back({{1920, 8}, {356, 4}});
    all.push_back({{24, 48}, {200, 48}});
    return all;
}

std::string describe(const Scaling& scaling) {
    return std::to_string(scaling.source.width) + "x" + std::to_string(scaling.source.height) +
           " to " + std::to_string(scaling.destination.width) + "x" +
           std::to_string(scaling.destination.height);
}

constexpr int split = 2;
constexpr uint8_t darkLuma = 16;
constexpr uint8_t lightLuma = 235;

bool isLeftHalf(int x, int width) {
    return x < width / split;
}

struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// A yuv420p picture in libav's own padded buffers, as a decoder hands it over: black on the
// left half, white on the right, no colour. The padding at the end of each row is set too, as
// a decoder leaves it set: libswscale's filters read into it for the narrowest pictures.
FramePtr splitFrame(PictureSize size) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width;
    frame->height = size.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        throw std::runtime_error("cannot allocate a frame");
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < frame->linesize[0]; ++x)
            frame->data[0][y * frame->linesize[0] + x] =
                isLeftHalf(x, size.width) ? darkLuma : lightLuma;
    for (int plane = 1; plane <= 2; ++plane)
        std::fill_n(frame->data[plane], frame->linesize[plane] * ((size.height + 1) / 2), 128);
    return frame;
}

// The same picture as a tight RGBA image.
std::shared_ptr<const graphics::Image> splitImage(PictureSize size) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const uint8_t value = isLeftHalf(x, size.width) ? 0 : 255;
            rgba.insert(rgba.end(), {value, value, value, 255});
        }
    return graphics::Image::make(size.width, size.height, std::move(rgba));
}

enum class Edges { only, andSplit };

// Every row starts black and ends white; at the same size every pixel lies on its own side of
// the split, which a row copied with the wrong stride would shift.
void expectSplitPicture(const graphics::Image& image, PictureSize size, Edges checked,
                        int tolerance) {
    ASSERT_EQ(image.pixelWidth(), size.width);
    ASSERT_EQ(image.pixelHeight(), size.height);
    const auto& rgba = image.rgba();
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const bool edge = x == 0 || x == size.width - 1;
            if (!edge && checked == Edges::only)
                continue;
            const size_t at = (static_cast<size_t>(y) * size.width + x) * 4;
            const int expected = isLeftHalf(x, size.width) ? 0 : 255;
            ASSERT_NEAR(rgba[at], expected, tolerance) << "pixel " << x << "," << y;
            ASSERT_EQ(rgba[at + 3], 255) << "pixel " << x << "," << y;
        }
    }
}

Edges checkedFor(const Scaling& scaling) {
    const bool sameSize = scaling.source.width == scaling.destination.width &&
                          scaling.source.height == scaling.destination.height;
    return sameSize ? Edges::andSplit : Edges::only;
}

// Limited-range luma to full-range RGB rounds by a step or two.
constexpr int yuvTolerance = 3;

} // namespace

TEST(LibraryBuffers, FrameScalerFillsImagesOfEveryWidth) {
    media::detail::FrameScaler scaler;
    for (const auto& scaling : scalings()) {
        SCOPED_TRACE(describe(scaling));
        const auto frame = splitFrame(scaling.source);
        auto image = scaler.scale(*frame, scaling.destination.width, scaling.destination.height);
        ASSERT_TRUE(image) << image.error().description;
        expectSplitPicture(**image, scaling.destination, checkedFor(scaling), yuvTolerance);
    }
}

// The player's pictures go to Cairo as libswscale wrote them, in buffers the pool reuses.
TEST(LibraryBuffers, FrameScalerFillsPlayerPicturesOfEveryWidth) {
    media::detail::FrameScaler scaler;
    media::detail::PicturePool pool;
    for (const auto& scaling : scalings()) {
        SCOPED_TRACE(describe(scaling));
        const auto frame = splitFrame(scaling.source);
        auto picture =
            scaler.scaleIntoPicture(*frame, graphics::Rect::make(0, 0, 1, 1),
                                    scaling.destination.width, scaling.destination.height, pool);
        ASSERT_TRUE(picture) << picture.error().description;
        const auto image = graphics::Image::make(
            (*picture)->pixelWidth(), (*picture)->pixelHeight(), mediatest::rgba(**picture));
        ASSERT_TRUE(image);
        expectSplitPicture(*image, scaling.destination, checkedFor(scaling), yuvTolerance);
    }
}

TEST(LibraryBuffers, PixelConversionFillsImagesOfEveryWidth) {
    for (const auto& scaling : scalings()) {
        SCOPED_TRACE(describe(scaling));
        const auto frame = splitFrame(scaling.source);
        const libav::SourcePixels source{frame->data, frame->linesize, AV_PIX_FMT_YUV420P,
                                         scaling.source.width, scaling.source.height};
        auto image =
            libav::convertToRgba(source, scaling.destination.width, scaling.destination.height);
        ASSERT_TRUE(image) << image.error().description;
        expectSplitPicture(**image, scaling.destination, checkedFor(scaling), yuvTolerance);
    }
}

TEST(LibraryBuffers, ResizingReadsAndFillsTightImagesOfEveryWidth) {
    for (const auto& scaling : scalings()) {
        SCOPED_TRACE(describe(scaling));
        auto image = imageio::resizeImage(*splitImage(scaling.source),
                                          {scaling.destination.width, scaling.destination.height});
        ASSERT_TRUE(image) << image.error().description;
        expectSplitPicture(**image, scaling.destination, checkedFor(scaling), 0);
    }
}

TEST(LibraryBuffers, JpegRoundTripFillsImagesOfEveryWidth) {
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        auto jpeg = imageio::encodeJpeg(*splitImage(size), 1.0);
        ASSERT_TRUE(jpeg) << jpeg.error().description;
        auto image = imageio::decodeImage(*jpeg);
        ASSERT_TRUE(image) << image.error().description;
        // Halved chroma and the transform blur the split itself, never the edges.
        expectSplitPicture(**image, size, Edges::only, 8);
    }
}
