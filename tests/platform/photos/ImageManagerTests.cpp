/*
 * Tests ImageManager::requestImage on photos added to the shared library. It covers output size
 * under each content and resize mode, colours kept when scaling, the info entries (file URL,
 * degraded flag, error), and the thread a handler runs on for synchronous and asynchronous
 * requests. It also covers ImageInfo's text form. Answer records what one handler call delivered
 * and where it ran. The fixture adds a fresh 640x480 PNG in SetUp for each test.
 */
#include "dispatch/MainLoop.h"
#include "foundation/SystemError.h"
#include "photos/Asset.h"
#include "photos/ImageManager.h"
#include "photos/PhotoLibrary.h"
#include "photos/PhotosError.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/photos/LibraryFixtures.h"
#include "support/ReleaseWitness.h"
#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using photos::ImageContentMode;
using photos::ImageManager;
using photos::ImageRequestOptions;
using photos::ImageRequestOptionsResizeMode;
using testsupport::readBytes;

namespace {

// arrived stays false if the handler never ran, which lets a test tell a missing call from a call
// that delivered a null image.
struct Answer {
    std::shared_ptr<const graphics::Image> image;
    photos::ImageInfo info;
    std::thread::id thread;
    bool onMainThread = false;
    bool arrived = false;
};

class ImageRequests : public ::testing::Test {
protected:
    void SetUp() override {
        photo = fetch(testsupport::addPhoto(readBytes(testsupport::pngPhoto())));
    }

    // Expects exactly one match. It returns a default Asset otherwise, so the test continues past
    // the recorded failure.
    static photos::Asset fetch(const std::string& identifier) {
        auto assets = photos::Asset::fetchAssets({identifier});
        EXPECT_EQ(assets.size(), 1u);
        return assets.empty() ? photos::Asset{} : assets.front();
    }

    static Answer requestSynchronously(const photos::Asset& asset, graphics::Size target,
                                       ImageContentMode mode = ImageContentMode::aspectFit,
                                       ImageRequestOptions options = {}) {
        // Forced synchronous, so the handler has run before requestImage returns and the local
        // answer it writes by reference is still alive.
        options.synchronous = true;
        Answer answer;
        ImageManager::defaultManager().requestImage(
            asset, target, mode, options,
            [&](std::shared_ptr<const graphics::Image> image, const photos::ImageInfo& info) {
                answer = {std::move(image), info, std::this_thread::get_id(),
                          dispatch::isMainThread(), true};
            });
        return answer;
    }

    photos::Asset photo;
};

// Empty when the key is absent or holds some other alternative.
std::optional<foundation::Url> fileUrlIn(const photos::ImageInfo& info) {
    auto found = info.find(photos::imageFileUrlKey);
    if (found == info.end() || !std::holds_alternative<foundation::Url>(found->second))
        return std::nullopt;
    return std::get<foundation::Url>(found->second);
}

} // namespace

TEST_F(ImageRequests, AnswersAtTheTargetSize) {
    struct Case {
        const char* name;
        graphics::Size target;
        ImageContentMode mode;
        ImageRequestOptionsResizeMode resize;
        int width;
        int height;
    };
    using Mode = ImageContentMode;
    using Resize = ImageRequestOptionsResizeMode;
    // The source is 640x480 (4:3). Fit uses the smaller ratio and never enlarges: 800x600 stays
    // 640x480, 320x320 scales by 0.5 to 320x240, and 100x300 scales by 100/640 to 100x75. Fill
    // uses the larger ratio, 320/480, giving 426.7 wide, expected as 427. Resize::none ignores the
    // target.
    const Case cases[] = {
        {"fit into the picker's 800x600", {800, 600}, Mode::aspectFit, Resize::fast, 640, 480},
        {"fit into a square", {320, 320}, Mode::aspectFit, Resize::fast, 320, 240},
        {"fit into a tall box", {100, 300}, Mode::aspectFit, Resize::exact, 100, 75},
        {"fill a square", {320, 320}, Mode::aspectFill, Resize::fast, 427, 320},
        {"maximum size", ImageManager::maximumSize, Mode::aspectFit, Resize::fast, 640, 480},
        {"no resizing", {100, 100}, Mode::aspectFit, Resize::none, 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRequestOptions options;
        options.resizeMode = c.resize;
        const Answer answer = requestSynchronously(photo, c.target, c.mode, options);
        ASSERT_TRUE(answer.arrived);
        ASSERT_NE(answer.image, nullptr);
        EXPECT_EQ(answer.image->pixelWidth(), c.width);
        EXPECT_EQ(answer.image->pixelHeight(), c.height);
        EXPECT_EQ(answer.image->scale(), 1.0);
    }
}

TEST_F(ImageRequests, KeepsTheColoursWhenScaling) {
    // A solid red 200x100 image requested at 50x50 fits to 50x25.
    const auto red = fetch(testsupport::addPhoto(readBytes(
        testsupport::makeMedia("red.png", "-f lavfi -i color=c=red:size=200x100 -frames:v 1"))));
    const Answer answer = requestSynchronously(red, {50, 50});
    ASSERT_NE(answer.image, nullptr);
    EXPECT_EQ(answer.image->pixelWidth(), 50);
    EXPECT_EQ(answer.image->pixelHeight(), 25);
    const auto& rgba = answer.image->rgba();
    // rgba holds four bytes per pixel, so i/4 is the pixel's number. Each pixel must stay near
    // pure red and fully opaque.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_GT(rgba[i], 240) << "pixel " << i / 4;
        ASSERT_LT(rgba[i + 1], 15);
        ASSERT_LT(rgba[i + 2], 15);
        ASSERT_EQ(rgba[i + 3], 255);
    }
}

TEST_F(ImageRequests, TellsTheFileTheImageCameFrom) {
    const Answer answer = requestSynchronously(photo, {800, 600});
    ASSERT_NE(answer.image, nullptr);
    const auto url = fileUrlIn(answer.info);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileUrl());
    // The URL must name the asset's first resource file and hold the same bytes as the source PNG.
    EXPECT_EQ(std::filesystem::path(url->path()), photo.resources.front().file);
    EXPECT_EQ(readBytes(url->path()), readBytes(testsupport::pngPhoto()));
    ASSERT_TRUE(answer.info.contains(photos::imageResultIsDegradedKey));
    EXPECT_EQ(std::get<bool>(answer.info.at(photos::imageResultIsDegradedKey)), false);
    EXPECT_FALSE(answer.info.contains(photos::imageErrorKey));
}

TEST_F(ImageRequests, DecodesTheFirstFrameOfAGifPhoto) {
    const auto gif = fetch(testsupport::addPhoto(readBytes(testsupport::gifAnimation())));
    // The GIF is 80x60, so fitting it into 40x40 halves it to 40x30, taken from its first frame.
    const Answer answer = requestSynchronously(gif, {40, 40});
    ASSERT_NE(answer.image, nullptr);
    EXPECT_EQ(answer.image->pixelWidth(), 40);
    EXPECT_EQ(answer.image->pixelHeight(), 30);
    EXPECT_TRUE(fileUrlIn(answer.info));
}

TEST_F(ImageRequests, AnswersSynchronouslyOnTheCallingThread) {
    std::atomic<bool> answered{false};
    std::atomic<bool> onCallingThread{false};
    // Issues the request from a thread other than the main one, to show a synchronous handler runs
    // on the caller's thread.
    std::thread caller([&] {
        const auto id = std::this_thread::get_id();
        ImageRequestOptions options;
        options.synchronous = true;
        ImageManager::defaultManager().requestImage(
            photo, {100, 100}, ImageContentMode::aspectFit, options,
            [&](std::shared_ptr<const graphics::Image> image, const photos::ImageInfo&) {
                onCallingThread = std::this_thread::get_id() == id && image != nullptr;
                answered = true;
            });
        // Synchronous: the answer is in before requestImage returns.
        EXPECT_TRUE(answered);
    });
    caller.join();
    EXPECT_TRUE(onCallingThread);
}

TEST_F(ImageRequests, AnswersAnAsynchronousRequestOnTheMainQueue) {
    std::mutex mutex;
    Answer answer;
    std::atomic<bool> arrived{false};
    // The handler may hold a screen: no copy of it is released off the main thread.
    const testsupport::ReleaseWitness screen;
    const auto first = ImageManager::defaultManager().requestImage(
        photo, {64, 64}, ImageContentMode::aspectFit, {},
        [&, screen](std::shared_ptr<const graphics::Image> image, const photos::ImageInfo& info) {
            // The mutex guards answer between the handler and the reads made after the main loop
            // has run.
            std::lock_guard lock(mutex);
            answer = {std::move(image), info, std::this_thread::get_id(), dispatch::isMainThread(),
                      true};
            arrived = true;
        });
    // Default options are asynchronous, so the handler must not have run before requestImage
    // returns.
    EXPECT_FALSE(arrived) << "an asynchronous request answered inside requestImage";
    // Drives the main loop until the handler sets arrived, giving up at the limit of 30 passed
    // here.
    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return arrived.load(); }, 30));
    // Waits for pending work to settle, so any late release of the handler's copies is counted
    // before the check.
    ASSERT_TRUE(testsupport::waitUntilSettled());
    EXPECT_EQ(screen.releasesOffMain(), 0);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(answer.onMainThread);
    ASSERT_NE(answer.image, nullptr);
    EXPECT_EQ(answer.image->pixelWidth(), 64);

    // A null handler is passed because only the returned request identifiers are compared, and
    // they must differ between the two requests.
    const auto second = ImageManager::defaultManager().requestImage(
        photo, {1, 1}, ImageContentMode::aspectFit, {.synchronous = true}, nullptr);
    EXPECT_NE(first, second);
}

TEST_F(ImageRequests, ExplainsWhyThereIsNoImage) {
    // A video, and a photo whose file was deleted, must each answer with a null image, no file URL
    // and an error. The video gets requestNotSupportedForAsset in the photos domain; the missing
    // file gets ENOENT in the POSIX domain.
    const auto video = fetch(testsupport::addVideo(testsupport::mp4Movie()));
    // Copying the Asset does not copy its file, so after the removal photo also lacks its file for
    // the rest of this test.
    auto broken = photo;
    std::filesystem::remove(broken.resources.front().file);
    struct Case {
        const char* name;
        photos::Asset asset;
        std::string domain;
        int code;
    };
    const Case cases[] = {
        {"a video", video, photos::errorDomain,
         static_cast<int>(photos::ErrorCode::requestNotSupportedForAsset)},
        {"a photo whose file is gone", broken, foundation::posixErrorDomain, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = requestSynchronously(c.asset, {100, 100});
        ASSERT_TRUE(answer.arrived);
        EXPECT_EQ(answer.image, nullptr);
        EXPECT_FALSE(fileUrlIn(answer.info));
        ASSERT_TRUE(answer.info.contains(photos::imageErrorKey));
        const auto& error = std::get<foundation::Error>(answer.info.at(photos::imageErrorKey));
        EXPECT_EQ(error.domain, c.domain);
        EXPECT_EQ(error.code, c.code);
    }
}

// The text must match the platform's printed dictionary form. An empty dictionary prints as [:],
// each key is wrapped in AnyHashable, false prints as 0, and the path's space becomes %20.
TEST(ImageInfo, DescribesItselfAsThePlatformPrintsADictionary) {
    struct Case {
        const char* name;
        photos::ImageInfo info;
        std::string text;
    };
    const Case cases[] = {
        {"empty", {}, "[:]"},
        {"file address",
         {{photos::imageFileUrlKey, foundation::Url::fileUrl("/tmp/a b.jpg")}},
         "[AnyHashable(\"PHImageFileURLKey\"): file:///tmp/a%20b.jpg]"},
        {"flag and error",
         {{photos::imageResultIsDegradedKey, false},
          {photos::imageErrorKey, foundation::Error{"D", 7, "why"}}},
         "[AnyHashable(\"PHImageErrorKey\"): Error Domain=D Code=7 \"why\", "
         "AnyHashable(\"PHImageResultIsDegradedKey\"): 0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(photos::description(c.info), c.text);
    }
}
