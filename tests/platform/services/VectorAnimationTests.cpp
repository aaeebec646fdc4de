/*
 * Tests loading, drawing and caching of vector animations. `fromJson` parses fixture JSON, and
 * `render` draws one frame into an RGBA image of a requested size. `named` loads a file from the
 * animations folder, passing it through a cache when one is given or through the shared cache by
 * default. The named cases point that global folder at a per-case folder and put the previous one
 * back afterwards.
 */
#include "AnimationFixtures.h"
#include "services/AnimationCache.h"
#include "services/VectorAnimation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using services::AnimationCache;
using services::AnimationScaling;
using services::VectorAnimation;
using servicestest::squareAnimationJson;
using servicestest::writeAnimation;

struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel&) const = default;
};

// The offset is the row times `stride()` plus four bytes per pixel, so the stride is bytes per
// row.
Pixel pixelAt(const graphics::Image& image, int x, int y) {
    const auto* byte = &image.rgba()[static_cast<size_t>(y * image.stride() + x * 4)];
    return {byte[0], byte[1], byte[2], byte[3]};
}

bool hasVisiblePixels(const graphics::Image& image) {
    // Starts at index 3, the first pixel's alpha, and steps one pixel at a time, looking only at
    // alpha.
    for (size_t index = 3; index < image.rgba().size(); index += 4)
        if (image.rgba()[index] != 0)
            return true;
    return false;
}

TEST(VectorAnimation, EveryAnimationTheAppNamesLoadsDrawsAndMoves) {
    // The app's own animation names, loaded fresh without a cache.
    for (const char* name : {"welcomeAnimation", "3088-loading", "2677-ondas", "waves",
                             "loadingProgress", "successUploading", "funny"}) {
        SCOPED_TRACE(name);
        const auto animation = VectorAnimation::named(name, nullptr);
        ASSERT_TRUE(animation);
        EXPECT_GE(animation->duration(), 0.9);
        EXPECT_LE(animation->duration(), 2.5);
        const int width = static_cast<int>(animation->size().width);
        const int height = static_cast<int>(animation->size().height);
        const auto first = animation->render(0, width, height);
        const auto middle = animation->render(animation->frameCount() / 2, width, height);
        ASSERT_TRUE(first && middle);
        EXPECT_TRUE(hasVisiblePixels(*middle));
        // Differing first and middle frames show that the animation actually changes over time.
        EXPECT_NE(first->rgba(), middle->rgba());
    }
}

TEST(VectorAnimation, DurationIsTheFramesOverTheFrameRate) {
    struct Case {
        int frames;
        double frameRate;
        double duration;
    };
    // Duration is frames over frame rate: 45 / 30 = 1.5, 60 / 24 = 2.5 and 1 / 10 = 0.1 seconds.
    for (const auto& testCase : {Case{45, 30, 1.5}, Case{60, 24, 2.5}, Case{1, 10, 0.1}}) {
        SCOPED_TRACE(testCase.frames);
        const auto animation =
            VectorAnimation::fromJson(squareAnimationJson(testCase.frames, testCase.frameRate));
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->frameCount(), testCase.frames);
        EXPECT_DOUBLE_EQ(animation->frameRate(), testCase.frameRate);
        EXPECT_DOUBLE_EQ(animation->duration(), testCase.duration);
        // With no size given, the fixture's animation is 40 by 40.
        EXPECT_EQ(animation->size(), (graphics::Size{40, 40}));
    }
}

TEST(VectorAnimation, RefusesWhatIsNotADrawableAnimation) {
    struct Case {
        const char* name;
        std::string json;
    };
    // Each row fails in a different way: no data, cut-off JSON, zero frames, zero frame rate or a
    // zero width and height.
    const Case cases[] = {
        {"empty", ""},
        {"not JSON", "{\"v\": "},
        {"no frames", squareAnimationJson(0, 30)},
        {"no frame rate", squareAnimationJson(30, 0)},
        {"no size", squareAnimationJson(30, 30, 0, 0)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_FALSE(VectorAnimation::fromJson(testCase.json));
    }
}

TEST(VectorAnimation, RendersStraightRgbaOfExactlyTheAskedSize) {
    const auto animation = VectorAnimation::fromJson(squareAnimationJson(10, 10, 40, 40, 50));
    ASSERT_TRUE(animation);
    // A 7 by 5 target differs in aspect from the 40 by 40 source; stretch fills it, so the chosen
    // pixel falls inside the square.
    const auto image = animation->render(0, 7, 5, AnimationScaling::stretch);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 7);
    EXPECT_EQ(image->pixelHeight(), 5);
    const auto pixel = pixelAt(*image, 3, 2);
    // The square is half transparent here. Straight alpha keeps the colour at full red while alpha
    // reads about 128.
    EXPECT_NEAR(pixel.r, 255, 2) << "premultiplied red would read about 128";
    EXPECT_EQ(pixel.g, 0);
    EXPECT_NEAR(pixel.a, 128, 2);
    // A zero-width target gives no image.
    EXPECT_FALSE(animation->render(0, 0, 5));
}

TEST(VectorAnimation, FitsOrStretchesIntoAnotherAspectRatio) {
    const auto animation = VectorAnimation::fromJson(squareAnimationJson(10, 10));
    ASSERT_TRUE(animation);
    const auto stretched = animation->render(0, 80, 20, AnimationScaling::stretch);
    // The target is 80 wide and 20 tall. Aspect fit scales the square to 20 by 20 and centres it,
    // so it covers about x 30 to 50: x 1 is clear and x 40 is covered. Stretch fills the whole
    // width.
    const auto fitted = animation->render(0, 80, 20, AnimationScaling::aspectFit);
    ASSERT_TRUE(stretched && fitted);
    EXPECT_EQ(pixelAt(*stretched, 1, 10).a, 255);
    EXPECT_EQ(pixelAt(*fitted, 1, 10).a, 0) << "the square sits in the middle";
    EXPECT_EQ(pixelAt(*fitted, 40, 10).a, 255);
}

TEST(VectorAnimation, FramesOutsideTheAnimationAreClamped) {
    const auto animation = VectorAnimation::fromJson(squareAnimationJson(10, 10, 8, 8, 100, true));
    ASSERT_TRUE(animation);
    // Dereferences the result directly, so every frame used below must render.
    const auto render = [&](int frame) { return animation->render(frame, 8, 8)->rgba(); };
    EXPECT_EQ(render(-3), render(0));
    // With 10 frames the last index is 9, so 99 clamps to it and -3 clamps to 0.
    EXPECT_EQ(render(99), render(9));
    EXPECT_NE(render(0), render(9));
}

class NamedAnimationTest : public ::testing::Test {
protected:
    std::filesystem::path folder = testsupport::caseFolder();
    // Read when the fixture is built, before `SetUp` changes the folder, so `TearDown` can restore
    // it.
    std::filesystem::path previousFolder = VectorAnimation::animationsFolder();
    AnimationCache cache;

    void SetUp() override { VectorAnimation::setAnimationsFolder(folder); }
    void TearDown() override { VectorAnimation::setAnimationsFolder(previousFolder); }
};

TEST_F(NamedAnimationTest, RefusesNamesOutsideTheFolderAndMissingFiles) {
    // The first file sits next to the case folder, so only a name that climbs out of the folder
    // could reach it.
    writeAnimation(folder.parent_path(), "outside", squareAnimationJson(10, 10));
    writeAnimation(folder, ".hidden", squareAnimationJson(10, 10));
    // Empty names, parent paths, hidden files, missing files and names with a directory part are
    // all refused, and none of them adds a cache entry.
    for (const char* name : {"", "../outside", ".hidden", "missing", "sub/dir"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(VectorAnimation::named(name, &cache));
    }
    EXPECT_EQ(cache.count(), 0u);
}

TEST_F(NamedAnimationTest, TheCacheSharesOneParseUntilTheFileChanges) {
    writeAnimation(folder, "pulse", squareAnimationJson(10, 10));
    const auto first = VectorAnimation::named("pulse", &cache);
    ASSERT_TRUE(first);
    EXPECT_EQ(VectorAnimation::named("pulse", &cache), first);
    // Loading without a cache parses again and returns a different object.
    EXPECT_NE(VectorAnimation::named("pulse", nullptr), first) << "a fresh load shares nothing";
    EXPECT_EQ(cache.count(), 1u);

    // Rewriting the file with 20 frames must make the cache reparse it and swap the single entry
    // instead of adding a second one.
    writeAnimation(folder, "pulse", squareAnimationJson(20, 10));
    const auto changed = VectorAnimation::named("pulse", &cache);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->frameCount(), 20);
    EXPECT_EQ(cache.animation("pulse"), changed);
    EXPECT_EQ(cache.count(), 1u);
}

TEST_F(NamedAnimationTest, TheSharedCacheIsTheDefault) {
    writeAnimation(folder, "shared-default", squareAnimationJson(10, 10));
    // Without a cache argument the shared cache is used, so the result can be found there
    // afterwards.
    const auto animation = VectorAnimation::named("shared-default");
    ASSERT_TRUE(animation);
    EXPECT_EQ(AnimationCache::shared().animation("shared-default"), animation);
}

} // namespace
