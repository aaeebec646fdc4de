/*
 * Takes one still picture from a movie's first video track. copyImage opens a new AssetReader on
 * each call and decodes from the start until it passes the requested time. It keeps the last
 * picture at or before that time, or the first one after it if that lies within the after
 * tolerance. The picture is then converted to RGBA, cropped from its top-left corner and, if
 * asked, turned by the track's transform. Turning handles quarter turns and mirrors by moving
 * whole pixels; any other matrix leaves the picture upright.
 */
#include "media/ImageGenerator.h"

#include "media/AssetReader.h"
#include "media/MediaError.h"
#include "media/internal/FrameScaler.h"
#include "media/internal/SampleBufferContents.h"

#include <algorithm>
#include <cmath>

namespace media {
namespace {

// Half a microsecond: times that print alike are alike.
constexpr double timeSlack = 5e-7;

bool isQuarterTurnOrMirror(const graphics::AffineTransform& t) {
    // Every entry must be 0 or ±1, with exactly one of a and b nonzero and c and d matching them.
    // A quarter turn (a 0, b 1, c -1, d 0) passes, and a 45-degree turn fails.
    const auto unit = [](double v) { return v == 0 || v == 1 || v == -1; };
    return unit(t.a) && unit(t.b) && unit(t.c) && unit(t.d) && (t.a == 0) == (t.d == 0) &&
           (t.b == 0) == (t.c == 0) && (t.a == 0) != (t.b == 0);
}

// Places each pixel where the transform sends it, then moves the result back to the origin.
std::shared_ptr<const graphics::Image> transformed(std::shared_ptr<const graphics::Image> upright,
                                                   const graphics::AffineTransform& t) {
    if (t.isIdentity() || !isQuarterTurnOrMirror(t))
        return upright;
    const graphics::Image& image = *upright;
    const int width = image.pixelWidth();
    const int height = image.pixelHeight();
    // A zero a means the axes trade places, so width and height swap.
    const bool swapped = t.a == 0;
    const int outWidth = swapped ? height : width;
    const int outHeight = swapped ? width : height;
    const auto place = [&](double x, double y) {
        return std::pair{t.a * x + t.c * y, t.b * x + t.d * y};
    };
    // The lowest corner of the moved image, starting from the origin; subtracting it moves the
    // result back into positive coordinates. For a horizontal mirror (a -1, d 1) of a 4-wide
    // image, minX is -4.
    double minX = 0, minY = 0;
    for (const auto& [x, y] : {place(width, 0), place(0, height), place(width, height)}) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
    }
    std::vector<uint8_t> rgba(static_cast<std::size_t>(outWidth) * outHeight * 4);
    const auto& source = image.rgba();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixel centres are mapped so that flooring picks exactly one output pixel. In the
            // mirror example, x 0 maps to -0.5, and adding 4 gives 3.5, which lands in column 3.
            const auto [px, py] = place(x + 0.5, y + 0.5);
            const int outX = static_cast<int>(std::floor(px - minX));
            const int outY = static_cast<int>(std::floor(py - minY));
            std::copy_n(&source[(static_cast<std::size_t>(y) * width + x) * 4], 4,
                        &rgba[(static_cast<std::size_t>(outY) * outWidth + outX) * 4]);
        }
    }
    return graphics::Image::make(outWidth, outHeight, std::move(rgba));
}

} // namespace

std::shared_ptr<ImageGenerator> ImageGenerator::make(foundation::Url url) {
    return std::make_shared<ImageGenerator>(Key{}, std::move(url));
}

ImageGenerator::ImageGenerator(Key, foundation::Url url) : url_(std::move(url)) {}

foundation::Expected<std::shared_ptr<const graphics::Image>>
ImageGenerator::copyImage(MediaTime time) const {
    auto reader = AssetReader::make(url_);
    if (!reader)
        return reader.error();
    const auto tracks = (*reader)->tracks(MediaType::video);
    if (tracks.empty())
        return mediaError("the movie has no video track");
    if (!(*reader)->addOutput(tracks[0], AssetReader::OutputMode::decoded) ||
        !(*reader)->startReading())
        return (*reader)->error().value_or(mediaError("cannot read the video"));

    const double requested = time.seconds();
    // The window is widened by timeSlack on both sides; a window that starts after the movie's end
    // cannot be met and fails before any decoding.
    const double earliest = requested - requestedTimeToleranceBefore.seconds() - timeSlack;
    const double latest = requested + requestedTimeToleranceAfter.seconds() + timeSlack;
    if (earliest > (*reader)->duration().seconds())
        return mediaError("no picture near " + std::to_string(requested) + " s");
    // The picture shown at a time is the last one that starts at or before it; before the
    // first picture, the first one will do when it starts soon enough.
    std::optional<SampleBuffer> shown;
    while (auto sample = (*reader)->copyNextSampleBuffer()) {
        // The scan ends at the first sample past the requested time, so no later picture is
        // decoded.
        if (sample->presentationSeconds() > requested + timeSlack) {
            if (!shown && sample->presentationSeconds() <= latest)
                shown = std::move(sample);
            break;
        }
        shown = std::move(sample);
    }
    (*reader)->cancelReading();
    // An error the reader reports after cancelling fails the call even when a picture was chosen.
    if (auto error = (*reader)->error())
        return *error;
    if (!shown)
        return mediaError("no picture near " + std::to_string(requested) + " s");

    detail::FrameScaler scaler;
    const AVFrame& picture = shown->picture->frame();
    // Crop sizes are capped at the picture's, so cropWidth 2000 on a 1920-wide picture keeps 1920.
    // Source and output sizes are equal, so the region is copied without scaling.
    const int width = cropWidth > 0 ? std::min(cropWidth, picture.width) : picture.width;
    const int height = cropHeight > 0 ? std::min(cropHeight, picture.height) : picture.height;
    auto image = scaler.scaleTopLeft(picture, width, height, width, height);
    if (!image)
        return image.error();
    if (!appliesPreferredTrackTransform)
        return *image;
    return transformed(*image, tracks[0].preferredTransform);
}

} // namespace media
