/*
 * Tests that LivePhoto::request answers a matching still and movie with a degraded answer and then
 * a final one, and answers any other set of files once, with an error and no live photo. The
 * request helper collects every call of the handler and runs the main loop until the newest answer
 * is not degraded. It then waits for queued work to settle and checks that no copy of the
 * handler's captured witness was released off the main thread. pair() makes the shared still and
 * movie once, and stillThatDoesNotDecode derives a broken copy of that still. The cases compare
 * sizes, the identifier, the file URLs, the thread of each answer and the error codes.
 */
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "photos/LivePhoto.h"
#include "photos/PhotosError.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/photos/LibraryFixtures.h"
#include "support/ReleaseWitness.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using foundation::Url;
using photos::ErrorCode;
using photos::ImageContentMode;
using photos::LivePhotoInfo;

namespace {

// Written into both files of the shared pair; every successful answer must report it as its
// assetIdentifier.
constexpr const char* identifier = "7D51B6A6-2C4B-4E8A-9F0E-2B1C9C2D8E11";

// One call of the handler: the live photo (null in an error answer), its info dictionary, and
// whether the call came on the main thread.
struct Answer {
    std::shared_ptr<const photos::LivePhoto> livePhoto;
    LivePhotoInfo info;
    bool onMainThread = false;
};

// A missing degraded key counts as not degraded, so error answers read as final. std::get throws
// std::bad_variant_access if the key holds something other than a bool.
bool isDegraded(const Answer& answer) {
    const auto entry = answer.info.find(photos::livePhotoInfoIsDegradedKey);
    return entry != answer.info.end() && std::get<bool>(entry->second);
}

// Every answer of one request, up to and including the final one. The handler stands for a
// screen's: no copy of it is released off the main thread.
std::vector<Answer> request(const std::vector<Url>& files,
                            std::shared_ptr<const graphics::Image> placeholder = nullptr,
                            graphics::Size target = {}, ImageContentMode mode = {}) {
    // Shared between this function and the handler's capture, so the vector lives as long as any
    // copy of the handler, even one kept after this function returns.
    auto answers = std::make_shared<std::vector<Answer>>();
    // Copied into the handler's capture; releasesOffMain counts how many of those copies were
    // destroyed on a thread other than the main one.
    const testsupport::ReleaseWitness screen;
    photos::LivePhoto::request(files, std::move(placeholder), target, mode,
                               [answers, screen](std::shared_ptr<const photos::LivePhoto> livePhoto,
                                                 const LivePhotoInfo& info) {
                                   answers->push_back({livePhoto, info, dispatch::isMainThread()});
                               });
    // Stops at the first answer without the degraded flag, which is either the final image or an
    // error answer; 60 is the limit passed to runUntil.
    EXPECT_TRUE(dispatch::mainloop::runUntil(
        [&] { return !answers->empty() && !isDegraded(answers->back()); }, 60));
    // Anything queued after the final answer shows up too.
    EXPECT_TRUE(testsupport::waitUntilSettled());
    // Checked only after settling, so copies of the handler dropped by work queued after the final
    // answer are counted too.
    EXPECT_EQ(screen.releasesOffMain(), 0);
    return *answers;
}

// Function-local static: the pair is made on first use and shared by every test here; both
// identifier arguments are equal, so the still and movie match.
const testsupport::LivePhotoFiles& pair() {
    static const auto files = testsupport::livePhotoFiles("pair", identifier, identifier);
    return files;
}

// Pixel counts as a graphics::Size, so they compare directly with LivePhoto::size() and the
// expected sizes in the tables.
graphics::Size pixelSize(const graphics::Image& image) {
    return {double(image.pixelWidth()), double(image.pixelHeight())};
}

// The still with the height in its frame header set to 0: its maker note reads, the picture
// does not decode.
std::filesystem::path stillThatDoesNotDecode() {
    // Starts from the valid still, so everything but the picture size stays as in the pair.
    std::string bytes = testsupport::readBytes(pair().still);
    // FF C0 starts a baseline JPEG frame header; a file without one makes the test throw rather
    // than pass with an unchanged still.
    const auto frame = bytes.find("\xFF\xC0");
    if (frame == std::string::npos)
        throw std::runtime_error("no baseline frame header");
    // In that header the marker takes 2 bytes, the segment length 2 and the sample precision 1, so
    // bytes 5 and 6 after the marker hold the picture height.
    bytes[frame + 5] = bytes[frame + 6] = '\0';
    // A fixed name in the sandbox: each call overwrites the same file.
    const auto path = testsupport::sandbox() / "empty-frame.jpg";
    testsupport::writeBytes(path, bytes);
    return path;
}

} // namespace

TEST(LivePhotoRequest, AnswersDegradedThenFinalForAValidPair) {
    const Url still = Url::fileUrl(pair().still);
    const Url movie = Url::fileUrl(pair().movie);
    struct Case {
        const char* name;
        std::vector<Url> files;
        graphics::Size target;
        ImageContentMode mode;
        graphics::Size size;
    };
    // The still is 320x240. Fitting it into 160x160 scales by min(0.5, 0.667) = 0.5, giving
    // 160x120. Filling scales by max(0.5, 0.667), giving 213.3x160, which is expected as 213x160.
    // A 0x0 target keeps the still's own size. A 1000x1000 target would scale by 3.125, but the
    // size stays 320x240.
    const Case cases[] = {
        {"movie first, own size", {movie, still}, {0, 0}, ImageContentMode::aspectFit, {320, 240}},
        {"still first, fit", {still, movie}, {160, 160}, ImageContentMode::aspectFit, {160, 120}},
        {"fill", {movie, still}, {160, 160}, ImageContentMode::aspectFill, {213, 160}},
        {"never enlarged", {movie, still}, {1000, 1000}, ImageContentMode::aspectFit, {320, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Catches everything written to stderr during the request, so the log can be searched for
        // a refusal message.
        testsupport::StderrCapture stderrText;
        const auto answers = request(c.files, nullptr, c.target, c.mode);
        // The still is known by its signature: libav is never asked to read it as a movie.
        EXPECT_EQ(stderrText.text().find("not on whitelist"), std::string::npos)
            << stderrText.text();
        // Exactly two answers, degraded then final; settling in request() makes sure no third
        // answer came after the final one.
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_TRUE(isDegraded(answers[0]));
        EXPECT_FALSE(isDegraded(answers[1]));
        // The degraded answer already carries the target size, both file URLs and the identifier;
        // only its image differs from the final one.
        for (const auto& answer : answers) {
            EXPECT_TRUE(answer.onMainThread);
            EXPECT_FALSE(answer.info.contains(photos::livePhotoInfoErrorKey));
            ASSERT_TRUE(answer.livePhoto);
            EXPECT_EQ(answer.livePhoto->size(), c.size);
            EXPECT_EQ(answer.livePhoto->assetIdentifier(), identifier);
            EXPECT_EQ(answer.livePhoto->imageFileUrl(), still);
            EXPECT_EQ(answer.livePhoto->videoFileUrl(), movie);
        }
        // The stand-in is a small version of the still; the final answer has the still itself.
        EXPECT_EQ(pixelSize(*answers[0].livePhoto->image()), (graphics::Size{128, 96}));
        EXPECT_EQ(pixelSize(*answers[1].livePhoto->image()), c.size);
        // At its own size, the still is the JPEG's picture.
        if (c.size == graphics::Size{320, 240}) {
            // Scaled images cannot match the JPEG pixel for pixel, so the PSNR check against an
            // ffmpeg decode of the still runs only at its own size.
            EXPECT_GT(testsupport::psnr(answers[1].livePhoto->image()->rgba(),
                                        testsupport::ffmpegRgba(pair().still)),
                      40);
        }
    }
}

TEST(LivePhotoRequest, ShowsThePlaceholderInTheDegradedAnswer) {
    // A 4x3 RGBA picture, 4 bytes per pixel, with every byte 0x80.
    const auto placeholder = graphics::Image::make(4, 3, std::vector<uint8_t>(4 * 3 * 4, 0x80));
    const auto answers =
        request({Url::fileUrl(pair().movie), Url::fileUrl(pair().still)}, placeholder);
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0].livePhoto && answers[1].livePhoto);
    // Pointer equality: the degraded answer holds the caller's image object itself.
    EXPECT_EQ(answers[0].livePhoto->image(), placeholder);
    // The reported size stays the still's own 320x240 even though the placeholder is only 4x3.
    EXPECT_EQ(answers[0].livePhoto->size(), (graphics::Size{320, 240}));
    EXPECT_EQ(pixelSize(*answers[1].livePhoto->image()), (graphics::Size{320, 240}));
}

TEST(LivePhotoRequest, AnswersOnceWithAnErrorForFilesThatAreNoPair) {
    // Both files are made, but the movie carries a different identifier from the still's.
    const auto mismatched = testsupport::livePhotoFiles("mismatched", identifier, "SOMETHING-ELSE");
    // A plain test-pattern JPEG with no identifier in it.
    const auto plainStill =
        testsupport::makeMedia("plain.jpg", "-f lavfi -i testsrc=size=320x240 -frames:v 1");
    const Url still = Url::fileUrl(pair().still);
    const Url movie = Url::fileUrl(pair().movie);
    struct Case {
        const char* name;
        std::vector<Url> files;
        ErrorCode code;
    };
    // Every case is invalidResource except a local movie that does not exist, which is
    // missingResource; a remote movie URL is invalidResource even though nothing is fetched.
    const Case cases[] = {
        {"identifiers differ",
         {Url::fileUrl(mismatched.movie), Url::fileUrl(mismatched.still)},
         ErrorCode::invalidResource},
        {"still without an identifier",
         {movie, Url::fileUrl(plainStill)},
         ErrorCode::invalidResource},
        {"movie without an identifier",
         {Url::fileUrl(testsupport::movMovie()), still},
         ErrorCode::invalidResource},
        {"still that does not decode",
         {movie, Url::fileUrl(stillThatDoesNotDecode())},
         ErrorCode::invalidResource},
        {"movie alone", {movie}, ErrorCode::invalidResource},
        {"two stills", {still, still}, ErrorCode::invalidResource},
        {"two movies", {movie, movie}, ErrorCode::invalidResource},
        {"a third file", {movie, still, still}, ErrorCode::invalidResource},
        {"nothing", {}, ErrorCode::invalidResource},
        {"missing movie",
         {Url::fileUrl(testsupport::sandbox() / "gone.mov"), still},
         ErrorCode::missingResource},
        {"remote movie",
         {*Url::parse("http://127.0.0.1:9/pair.mov"), still},
         ErrorCode::invalidResource},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answers = request(c.files);
        // An error answer is the only answer: there is no degraded answer before it.
        ASSERT_EQ(answers.size(), 1u);
        const auto& answer = answers.front();
        EXPECT_TRUE(answer.onMainThread);
        EXPECT_FALSE(answer.livePhoto);
        // Error answers carry no degraded flag, which is also what lets request() stop waiting for
        // them.
        EXPECT_FALSE(isDegraded(answer));
        ASSERT_TRUE(answer.info.contains(photos::livePhotoInfoErrorKey));
        const auto& error =
            std::get<foundation::Error>(answer.info.at(photos::livePhotoInfoErrorKey));
        EXPECT_EQ(error.domain, photos::errorDomain);
        EXPECT_EQ(error.code, static_cast<int>(c.code)) << error.description;
    }
}
