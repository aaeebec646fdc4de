/*
 * Checks that photos::checkAcceptedMovie agrees with whether the library's addVideo succeeds,
 * across MP4 and QuickTime movies, a GIF, an HTML page named .mp4, a sound-only file and a still
 * image.
 */
#include "photos/AcceptedMovie.h"
#include "photos/PhotosError.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/photos/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(AcceptedMovie, AcceptsWhatTheLibraryAddsAsAVideoAndNothingElse) {
    const auto page = testsupport::sandbox() / "page.mp4";
    // The file has an .mp4 name but HTML content, so acceptance cannot rest on the file extension
    // alone.
    testsupport::writeBytes(page, "<!DOCTYPE html><html><body>Not found</body></html>\n");
    struct Case {
        const char* name;
        std::filesystem::path file;
        bool accepted;
    };
    const Case cases[] = {
        {"an MP4", testsupport::mp4Movie(), true},
        {"a QuickTime movie", testsupport::movMovie(), true},
        {"a GIF", testsupport::gifAnimation(), false},
        {"an HTML page", page, false},
        {"sound alone",
         testsupport::makeMedia("accepted-tone.m4a", "-f lavfi -i sine=duration=1 -c:a aac"),
         false},
        {"a still",
         testsupport::makeMedia("accepted-still.jpg", "-f lavfi -i testsrc=size=32x32 -frames:v 1"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = photos::checkAcceptedMovie(c.file);
        EXPECT_EQ(status.ok(), c.accepted);
        // Every rejection must carry photos::errorDomain with the invalidResource code.
        if (!status.ok()) {
            EXPECT_EQ(status.error().domain, photos::errorDomain);
            EXPECT_EQ(status.error().code, static_cast<int>(photos::ErrorCode::invalidResource));
        }
        EXPECT_EQ(!testsupport::addVideo(c.file).empty(), c.accepted) << "as the library judges";
    }
}

} // namespace
