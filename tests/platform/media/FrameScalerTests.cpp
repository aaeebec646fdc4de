/*
 * Checks that the frame scaler builds a picture of the asked size from only the kept rectangle of
 * a decoded frame, writes premultiplied blue-green-red-alpha bytes, and refuses an empty size or
 * frame. A yuv420p frame of four grey bands lets each case tell which part of the source landed
 * where, by classing three pixels of the picture's middle row. mediatest::rgba undoes the
 * premultiplication before those pixels are read. One scaler and one pool serve every case in a
 * test, so later cases also run through reused state.
 */
#include "MediaTestSupport.h"
#include "libav/Handles.h"
#include "media/internal/FrameScaler.h"
#include "media/internal/PicturePool.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using graphics::Rect;

// Alignment 0 lets libav choose its own, so rows may be padded past the width; linesize gives each
// row's real length.
libav::FramePtr allocateFrame(AVPixelFormat format, int width, int height) {
    libav::FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        throw std::runtime_error("cannot allocate a frame");
    return frame;
}

// A yuv420p frame of four grey bands from dark to light, each a quarter of the width, as a
// decoder hands them over (the chroma planes neutral).
constexpr int bandWidth = 30;
constexpr uint8_t bandLuma[] = {16, 80, 150, 235};

libav::FramePtr bandedFrame() {
    auto frame = allocateFrame(AV_PIX_FMT_YUV420P, 4 * bandWidth, 40);
    // Luma is filled across the whole linesize, padding included, and columns past the last band
    // keep band 3's grey, so a filter reading past the width sees the edge value.
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->linesize[0]; ++x)
            frame->data[0][y * frame->linesize[0] + x] = bandLuma[std::min(x / bandWidth, 3)];
    // Grey 128 in both chroma planes means no colour; 40 rows give 20 chroma rows, which is why
    // height / 2 is enough here.
    for (int plane = 1; plane <= 2; ++plane)
        std::fill_n(frame->data[plane], frame->linesize[plane] * (frame->height / 2), 128);
    return frame;
}

// The band a grey value shows, by the nearest band's grey in full range.
int bandOf(uint8_t grey) {
    // Limited-range lumas 16, 80, 150 and 235 stretched to full range, for example (80 − 16) × 255
    // / 219 ≈ 74.
    const int full[] = {0, 74, 155, 255};
    int nearest = 0;
    for (int band = 1; band < 4; ++band)
        if (std::abs(full[band] - grey) < std::abs(full[nearest] - grey))
            nearest = band;
    return nearest;
}

TEST(FrameScaler, MakesOnlyTheKeptPartOfTheFrame) {
    struct Case {
        const char* name;
        Rect kept;
        int width;
        int height;
        // The bands at the left edge, in the middle and at the right edge.
        int left;
        int middle;
        int right;
    };
    // Worked case: the middle half keeps source columns 30 to 89 and doubles them to 120, so
    // column 0 shows source 30 (band 1), column 60 shows source 60 (band 2) and column 119 shows
    // source 89 (band 2).
    const Case cases[] = {
        {"the whole frame", Rect::make(0, 0, 1, 1), 120, 40, 0, 2, 3},
        {"the whole frame, shrunk", Rect::make(0, 0, 1, 1), 60, 20, 0, 2, 3},
        {"the right half", Rect::make(0.5, 0, 0.5, 1), 60, 40, 2, 3, 3},
        {"the middle half, enlarged", Rect::make(0.25, 0, 0.5, 1), 120, 80, 1, 2, 2},
        // Pixels 59 and 60, across a band's edge, starting past a chroma sample's first pixel.
        {"an odd start", Rect::make(59.0 / 120, 0.25, 2.0 / 120, 0.5), 2, 20, 1, 2, 2},
        {"the bottom right corner", Rect::make(0.75, 0.5, 0.25, 0.5), 30, 20, 3, 3, 3},
    };
    const auto frame = bandedFrame();
    media::detail::FrameScaler scaler;
    media::detail::PicturePool pool;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto picture = scaler.scaleIntoPicture(*frame, test.kept, test.width, test.height, pool);
        ASSERT_TRUE(picture) << picture.error().description;
        ASSERT_EQ((*picture)->pixelWidth(), test.width);
        ASSERT_EQ((*picture)->pixelHeight(), test.height);
        const auto rgba = mediatest::rgba(**picture);
        const auto greyAt = [&](int x) {
            // Reads the red byte of the middle row; the bands are grey, so red stands for the
            // grey.
            return rgba[(static_cast<size_t>(test.height / 2) * test.width + x) * 4];
        };
        EXPECT_EQ(bandOf(greyAt(0)), test.left);
        EXPECT_EQ(bandOf(greyAt(test.width / 2)), test.middle);
        EXPECT_EQ(bandOf(greyAt(test.width - 1)), test.right);
    }
}

// Cairo paints blue, green, red, alpha bytes with the colour already multiplied by the alpha.
TEST(FrameScaler, MakesPremultipliedBlueGreenRedAlphaPixels) {
    struct Case {
        const char* name;
        uint8_t rgba[4];
        uint8_t expected[4];
    };
    // For half transparent, 200 × 128 / 255 ≈ 100, 100 gives 50 and 50 gives 25, stored blue
    // first, hence 25, 50, 100, 128; transparent colour becomes zero.
    const Case cases[] = {
        {"opaque", {255, 128, 0, 255}, {0, 128, 255, 255}},
        {"half transparent", {200, 100, 50, 128}, {25, 50, 100, 128}},
        {"transparent", {255, 255, 255, 0}, {0, 0, 0, 0}},
    };
    media::detail::FrameScaler scaler;
    media::detail::PicturePool pool;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto frame = allocateFrame(AV_PIX_FMT_RGBA, 8, 4);
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x)
                std::copy_n(test.rgba, 4, frame->data[0] + y * frame->linesize[0] + x * 4);
        auto picture = scaler.scaleIntoPicture(*frame, Rect::make(0, 0, 1, 1), 8, 4, pool);
        ASSERT_TRUE(picture) << picture.error().description;
        // Pixel (1, 1), one stride down and four bytes across, read raw without undoing the
        // premultiplication; the tolerance of 1 allows for rounding.
        const uint8_t* pixel = (*picture)->pixels() + (*picture)->stride() + 4;
        for (int byte = 0; byte < 4; ++byte)
            EXPECT_NEAR(pixel[byte], test.expected[byte], 1) << "byte " << byte;
    }
}

TEST(FrameScaler, RefusesAnEmptyPictureOrFrame) {
    const auto frame = bandedFrame();
    media::detail::FrameScaler scaler;
    media::detail::PicturePool pool;
    // A zero output width must fail, and so must a frame fresh from av_frame_alloc with no format,
    // size or buffers.
    EXPECT_FALSE(scaler.scaleIntoPicture(*frame, Rect::make(0, 0, 1, 1), 0, 10, pool));
    libav::FramePtr empty(av_frame_alloc());
    EXPECT_FALSE(scaler.scaleIntoPicture(*empty, Rect::make(0, 0, 1, 1), 10, 10, pool));
}

} // namespace
