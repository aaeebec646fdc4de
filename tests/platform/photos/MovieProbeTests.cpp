/*
 * Tests that probeMovie takes a movie's picture size from the frames its decoder gives, not from
 * the size in the container header, and refuses pictures past a side limit or a pixel limit with
 * invalidResource. In the table, 8192 pixels on a side is accepted and 8193 is refused whether it
 * is the width or the height. 6400x6400 (40,960,000 pixels) is refused for both JPEG and H.264
 * pictures even though each side is under 8192. A movie whose 16x16 header sits over pictures
 * claiming 10000x10000 is refused.
 */
#include "photos/MovieProbe.h"
#include "photos/PhotosError.h"
#include "platform/media/MovieFixtures.h"
#include "platform/photos/LibraryFixtures.h"

#include <gtest/gtest.h>

using movietest::jpegPictureMovie;
using movietest::withHeaderSize;
using testsupport::mp4Movie;

namespace {

// The width and height the probe should report for a case.
struct PictureSize {
    int width;
    int height;
};

} // namespace

TEST(MovieProbe, JudgesAMovieByThePictureItsDecoderGives) {
    struct Case {
        const char* name;
        std::filesystem::path movie;
        // None when the movie is refused.
        std::optional<PictureSize> picture;
    };
    // Wrong header sizes, both larger and smaller, still give the 64x48 of the decoded pictures.
    const Case cases[] = {
        {"H.264", mp4Movie(), PictureSize{64, 48}},
        {"header larger than the pictures", withHeaderSize(mp4Movie(), 9000, 9000),
         PictureSize{64, 48}},
        {"header smaller than the pictures", withHeaderSize(mp4Movie(), 16, 16),
         PictureSize{64, 48}},
        {"JPEG pictures at the side limit", jpegPictureMovie(8192, 16), PictureSize{8192, 16}},
        {"JPEG pictures past the side limit", jpegPictureMovie(8193, 16), std::nullopt},
        {"JPEG pictures past the side limit upright", jpegPictureMovie(16, 8193), std::nullopt},
        {"JPEG pictures past the pixel limit", jpegPictureMovie(6400, 6400), std::nullopt},
        {"H.264 pictures past the pixel limit", movietest::h264PictureMovie(6400, 6400),
         std::nullopt},
        {"16x16 header over pictures claiming 10000x10000",
         movietest::jpegPictureMovieClaiming(10000, 10000), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result converts to bool; on success -> reaches the sizes, on failure error() holds
        // the reason.
        const auto probed = photos::probeMovie(c.movie);
        if (c.picture) {
            // The probe's description is printed only when an accepted movie is refused.
            ASSERT_TRUE(probed) << probed.error().description;
            EXPECT_EQ(probed->pixelWidth, c.picture->width);
            EXPECT_EQ(probed->pixelHeight, c.picture->height);
        } else {
            ASSERT_FALSE(probed);
            EXPECT_EQ(probed.error().code, static_cast<int>(photos::ErrorCode::invalidResource));
        }
    }
}
