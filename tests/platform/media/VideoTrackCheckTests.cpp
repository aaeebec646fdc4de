/*
 * Checks that media::checkHasVideoTrack accepts an MP4 and an animated GIF, and rejects an HTML
 * page, text, audio alone, an empty file and a missing file; each rejection must carry the media
 * error domain and a description.
 */
#include "MediaTestSupport.h"
#include "media/MediaError.h"
#include "media/VideoTrackCheck.h"
#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(VideoTrackCheck, PassesOnlyFilesInWhichThePlayerFindsAVideo) {
    const auto empty = testsupport::sandbox() / "empty.mp4";
    // Constructing and at once destroying the stream leaves a zero-byte file in the sandbox.
    std::ofstream{empty};
    const auto page = testsupport::sandbox() / "page.mp4";
    // An HTML body under a .mp4 name, like the text file "note.mp4", shows that the verdict comes
    // from the content and not from the extension.
    std::ofstream(page) << "<!DOCTYPE html><html><body>Not found</body></html>\n";
    struct Case {
        const char* name;
        std::filesystem::path file;
        bool passes;
    };
    const Case cases[] = {
        {"an MP4", mediatest::makeTestPattern("check.mp4"), true},
        {"an animated GIF",
         mediatest::runFfmpeg("check.gif", "-f lavfi -i testsrc=size=64x48:rate=5 "
                                           "-t 1 -f gif {out}"),
         true},
        {"an HTML page", page, false},
        {"plain text", mediatest::makeTextFile("note.mp4"), false},
        {"sound alone",
         mediatest::runFfmpeg("tone.m4a", "-f lavfi -i sine=duration=1 -c:a aac {out}"), false},
        {"an empty file", empty, false},
        {"no file", testsupport::sandbox() / "missing.mp4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = media::checkHasVideoTrack(c.file);
        EXPECT_EQ(status.ok(), c.passes);
        // A status carries an error to inspect only when it failed.
        if (!status.ok()) {
            EXPECT_EQ(status.error().domain, media::errorDomain);
            EXPECT_FALSE(status.error().description.empty());
        }
    }
}

} // namespace
