/*
 * Tests that the shared asset manager turns photo library identifiers into one picture and its
 * file address, delivered once on the background queue. Each fixture case adds two photos to the
 * library. A Delivery records what its completion receives under a lock, while the test pumps the
 * main loop until a call arrives. Cases check the picture's size against the target, which
 * identifier wins, what is printed to the console, requests that must never answer, and that the
 * manager is one instance across threads.
 */
#include "Varnelo/media/AssetManager.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "photos/Asset.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/photos/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using testsupport::readBytes;
using varnelo::AssetManager;

namespace {

// What reached one completion, and where.
struct Delivery {
    // Guards image, url and the two thread flags, which the completion writes on another thread
    // while the test reads them. calls is atomic, so arrive can poll it without the lock.
    std::mutex mutex;
    std::atomic<int> calls{0};
    std::shared_ptr<const graphics::Image> image;
    std::optional<foundation::Url> url;
    // Starts true, so the first test's EXPECT_FALSE passes only if a completion actually ran off
    // the main thread and recorded it.
    bool onMainThread = true;
    bool onBackgroundQueue = false;

    // The closure captures this, so the Delivery must stay at one address until its call arrives.
    // Every field is written before calls is bumped, so once a call is seen the fields are set.
    AssetManager::Completion completion() {
        return [this](std::shared_ptr<const graphics::Image> delivered, foundation::Url address) {
            std::lock_guard lock(mutex);
            image = std::move(delivered);
            url = std::move(address);
            onMainThread = dispatch::isMainThread();
            onBackgroundQueue =
                dispatch::Queue::global(dispatch::QualityOfService::background).isCurrent();
            ++calls;
        };
    }

    bool arrive() {
        // Pumps the main loop until a call has arrived, and returns false if the limit of 30
        // passes first.
        return dispatch::mainloop::runUntil([this] { return calls > 0; }, 30);
    }
};

// Fetches the asset again to find the file the library stores it in. An unknown identifier gives
// an empty path, which never equals a delivered one.
std::filesystem::path photoFileOf(const std::string& identifier) {
    const auto assets = photos::Asset::fetchAssets({identifier});
    return assets.empty() ? std::filesystem::path() : assets.front().resources.front().file;
}

// A photo of 640x480 and a red one of 200x100, added in that order.
class AssetManagerFetch : public ::testing::Test {
protected:
    void SetUp() override {
        // card is added before red, which the ordering test relies on. An empty identifier means
        // the library did not take the photo.
        card = testsupport::addPhoto(readBytes(testsupport::pngPhoto()));
        red = testsupport::addPhoto(readBytes(
            testsupport::makeMedia("red.png", "-f lavfi -i color=c=red:size=200x100 -frames:v 1")));
        ASSERT_FALSE(card.empty());
        ASSERT_FALSE(red.empty());
    }

    std::string card, red;
};

} // namespace

TEST_F(AssetManagerFetch, DeliversThePictureAndItsFileOnTheBackgroundQueue) {
    Delivery delivery;
    AssetManager::shared().fetchImage({card}, {800, 600}, delivery.completion());
    ASSERT_TRUE(delivery.arrive());
    std::lock_guard lock(delivery.mutex);
    ASSERT_NE(delivery.image, nullptr);
    EXPECT_EQ(delivery.image->pixelWidth(), 640);
    EXPECT_EQ(delivery.image->pixelHeight(), 480);
    ASSERT_TRUE(delivery.url);
    EXPECT_TRUE(delivery.url->isFileUrl());
    // The address is the library's own file for the asset, and its bytes equal the original
    // picture.
    EXPECT_EQ(std::filesystem::path(delivery.url->path()), photoFileOf(card));
    EXPECT_EQ(readBytes(delivery.url->path()), readBytes(testsupport::pngPhoto()));
    EXPECT_FALSE(delivery.onMainThread);
    EXPECT_TRUE(delivery.onBackgroundQueue);
}

TEST_F(AssetManagerFetch, FitsThePictureInsideTheTargetSize) {
    struct Case {
        const char* name;
        graphics::Size target;
        int width;
        int height;
    };
    // The 640x480 picture is scaled by one factor and never enlarged. 800x600 keeps it at 640x480
    // and 320x240 halves it. 100x100 takes min(100/640, 100/480) = 0.15625 for 100x75, and 60x400
    // takes 60/640 = 0.09375 for 60x45.
    const Case cases[] = {
        {"the picker's size", {800, 600}, 640, 480},
        {"half", {320, 240}, 320, 240},
        {"square", {100, 100}, 100, 75},
        {"tall", {60, 400}, 60, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Delivery delivery;
        AssetManager::shared().fetchImage({card}, c.target, delivery.completion());
        ASSERT_TRUE(delivery.arrive());
        std::lock_guard lock(delivery.mutex);
        ASSERT_NE(delivery.image, nullptr);
        EXPECT_EQ(delivery.image->pixelWidth(), c.width);
        EXPECT_EQ(delivery.image->pixelHeight(), c.height);
    }
}

TEST_F(AssetManagerFetch, AnswersOnceForTheFirstAssetInTheLibrarysOrder) {
    Delivery delivery;
    // card was added before red, so the answer is the 640-wide card even though red comes first
    // here and appears twice.
    AssetManager::shared().fetchImage({red, card, red}, {800, 600}, delivery.completion());
    ASSERT_TRUE(delivery.arrive());
    {
        std::lock_guard lock(delivery.mutex);
        ASSERT_NE(delivery.image, nullptr);
        EXPECT_EQ(delivery.image->pixelWidth(), 640);
        EXPECT_EQ(std::filesystem::path(delivery.url->path()), photoFileOf(card));
    }
    // Lets any later deliveries land before counting, so a second answer would show up as a count
    // of 2.
    testsupport::waitUntilSettled();
    EXPECT_EQ(delivery.calls, 1);
}

TEST_F(AssetManagerFetch, PrintsTheFileEntryOfTheImageInformation) {
    foundation::Console::Capture console;
    Delivery delivery;
    AssetManager::shared().fetchImage({red}, {50, 50}, delivery.completion());
    ASSERT_TRUE(delivery.arrive());
    // The console must hold exactly one line: the file address entry of the red photo's
    // information.
    const std::string expected = "[AnyHashable(\"PHImageFileURLKey\"): " +
                                 foundation::Url::fileUrl(photoFileOf(red)).absoluteString() + "]";
    EXPECT_EQ(console.lines(), std::vector<std::string>{expected});
}

TEST_F(AssetManagerFetch, NeverCallsBackWhenThereIsNothingToDeliver) {
    const std::string video = testsupport::addVideo(testsupport::mp4Movie());
    ASSERT_FALSE(video.empty());
    foundation::Console::Capture console;
    struct Case {
        const char* name;
        std::vector<std::string> identifiers;
        const char* access;
    };
    const Case cases[] = {
        {"no identifier", {}, "authorized"},
        {"empty identifier", {""}, "authorized"},
        {"unknown identifier", {"unknown/L0/001"}, "authorized"},
        {"a video has no picture", {video}, "authorized"},
        {"access denied", {card}, "denied"},
    };
    // unique_ptrs keep each Delivery at the address its completion captured while the vector
    // grows.
    std::vector<std::unique_ptr<Delivery>> deliveries;
    for (const auto& c : cases) {
        // The access setting holds only while its own request is made, so only the last case runs
        // denied.
        testsupport::ScopedEnv access("VARNELO_PHOTOS_ACCESS", c.access);
        deliveries.push_back(std::make_unique<Delivery>());
        AssetManager::shared().fetchImage(c.identifiers, {800, 600},
                                          deliveries.back()->completion());
    }
    // Nothing signals that a request gave up, so give them all time to do the wrong thing.
    dispatch::mainloop::runUntil(
        [&] {
            for (const auto& delivery : deliveries)
                if (delivery->calls > 0)
                    return true;
            return false;
        },
        1.5);
    for (size_t i = 0; i < deliveries.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(deliveries[i]->calls, 0);
    }
    // None of them had an image, so none printed its information.
    EXPECT_TRUE(console.lines().empty());
}

TEST(AssetManager, IsOneInstanceForEveryThread) {
    // Eight threads ask for the shared instance at once. Every address they saw must match the one
    // the main thread gets, and the test also expects isAutorized to report false.
    std::vector<AssetManager*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &AssetManager::shared(); });
    for (auto& thread : threads)
        thread.join();
    for (auto* instance : seen)
        EXPECT_EQ(instance, &AssetManager::shared());
    EXPECT_FALSE(AssetManager::shared().isAutorized());
}
