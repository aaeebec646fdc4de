/*
 * Tests the pool that lends pixel buffers to video pictures. A buffer goes back to the free list
 * when the last shared pointer to its picture is dropped, on any thread, and is handed out again
 * for a picture of the same size. The tests cover reuse, a row layout that Cairo accepts, keeping
 * only the latest size, a cap on free buffers, a failed fill, and a picture that outlives its
 * pool. The helper make throws on failure, so each test reads as plain calls.
 */
#include "media/internal/PicturePool.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using media::VideoPicture;
using media::detail::PicturePool;

// A fill that sets every pixel byte to `value`.
PicturePool::Fill paint(uint8_t value) {
    // Writes width × 4 bytes per row and leaves the padding past that in each stride untouched.
    // For example, a picture 3 pixels wide has 12 bytes filled in each row.
    return [value](libav::PackedPicture& picture) {
        for (int y = 0; y < picture.height(); ++y)
            std::memset(picture.pixels() + static_cast<size_t>(y) * picture.stride(), value,
                        static_cast<size_t>(picture.width()) * 4);
        return foundation::Status{};
    };
}

std::shared_ptr<const VideoPicture> make(PicturePool& pool, int width, int height,
                                         uint8_t value = 0) {
    auto picture = pool.make(width, height, paint(value));
    // Throwing turns a failed make into a test failure that carries the pool's own description.
    if (!picture)
        throw std::runtime_error(picture.error().description);
    return picture.value();
}

TEST(PicturePool, ReusesABufferOnlyOnceItsPictureIsLetGo) {
    PicturePool pool;
    auto first = make(pool, 64, 48);
    const uint8_t* firstPixels = first->pixels();
    auto second = make(pool, 64, 48);
    EXPECT_NE(second->pixels(), firstPixels) << "the first picture is still held";
    EXPECT_EQ(pool.freeCount(), 0u);

    // The renderer lets go of pictures on the main queue, not on the item's.
    std::thread([held = std::move(first)] {}).join();
    EXPECT_EQ(pool.freeCount(), 1u);
    auto third = make(pool, 64, 48);
    // The same address proves the freed buffer was reused rather than a new one allocated.
    EXPECT_EQ(third->pixels(), firstPixels);
    EXPECT_EQ(pool.freeCount(), 0u);
}

TEST(PicturePool, MakesPicturesOfTheSizeAskedForWithRowsCairoAccepts) {
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {3, 5}, {16, 9}, {31, 7}, {549, 412}};
    PicturePool pool;
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto picture = make(pool, size.width, size.height, 7);
        EXPECT_EQ(picture->pixelWidth(), size.width);
        EXPECT_EQ(picture->pixelHeight(), size.height);
        // Stride is in bytes: at least four per pixel and a multiple of four. A picture 31 pixels
        // wide therefore needs at least 124.
        EXPECT_GE(picture->stride(), size.width * 4);
        EXPECT_EQ(picture->stride() % 4, 0);
        const uint8_t* lastRow =
            picture->pixels() + static_cast<size_t>(size.height - 1) * picture->stride();
        // The last byte of the last row holds the fill value, so the fill covered the whole
        // picture and not just its first rows.
        EXPECT_EQ(lastRow[size.width * 4 - 1], 7);
    }
}

TEST(PicturePool, KeepsOnlyBuffersOfTheLatestSize) {
    PicturePool pool;
    // The returned picture is dropped at once, which puts its buffer on the free list.
    make(pool, 64, 48);
    ASSERT_EQ(pool.freeCount(), 1u);
    auto larger = make(pool, 128, 96);
    EXPECT_EQ(pool.freeCount(), 0u) << "the small buffer went when a larger one was asked for";
    larger.reset();
    EXPECT_EQ(pool.freeCount(), 1u);
}

TEST(PicturePool, KeepsAFewFreeBuffersAtMost) {
    PicturePool pool;
    std::vector<std::shared_ptr<const VideoPicture>> held;
    for (int i = 0; i < 6; ++i)
        held.push_back(make(pool, 32, 32));
    held.clear();
    // Six buffers come back but only two stay free; the other four are let go.
    EXPECT_EQ(pool.freeCount(), 2u);
}

TEST(PicturePool, AFailedFillKeepsTheBufferAndReportsWhy) {
    PicturePool pool;
    auto failed = pool.make(32, 32, [](libav::PackedPicture&) -> foundation::Status {
        return foundation::Error{"test", 1, "the scaler gave up"};
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().description, "the scaler gave up");
    // The buffer taken for the fill goes back on the free list, so a failed fill does not lose it.
    EXPECT_EQ(pool.freeCount(), 1u);
}

TEST(PicturePool, APictureMayOutliveItsPool) {
    std::shared_ptr<const VideoPicture> picture;
    {
        PicturePool pool;
        picture = make(pool, 32, 32, 9);
    }
    // The pixels are read after the pool is destroyed, so the buffer has to stay alive with the
    // picture.
    EXPECT_EQ(picture->pixels()[0], 9);
    picture.reset();
}

// One thread makes pictures, as an item's queue does, and another reads and drops them, as
// the renderer does: a buffer still held is never painted over.
TEST(PicturePool, APictureKeepsItsPixelsWhileHeldAcrossThreads) {
    // Each picture is painted with its index, which wraps at 256 through the uint8_t cast. A
    // buffer painted over while still held would show a later index.
    constexpr int count = 200;
    PicturePool pool;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::shared_ptr<const VideoPicture>> made;
    std::thread maker([&] {
        for (int index = 0; index < count; ++index) {
            auto picture = make(pool, 16, 16, static_cast<uint8_t>(index));
            std::lock_guard lock(mutex);
            made.push_back(std::move(picture));
            arrived.notify_one();
        }
    });
    for (int index = 0; index < count; ++index) {
        std::shared_ptr<const VideoPicture> picture;
        {
            std::unique_lock lock(mutex);
            // The predicate covers spurious wakeups and pictures pushed before the wait began.
            arrived.wait(lock, [&] { return !made.empty(); });
            picture = std::move(made.front());
            made.pop_front();
        }
        // Row 15 is the last of 16 rows, and byte 63 is the last of its 16 × 4 painted bytes.
        const uint8_t* last = picture->pixels() + 15 * static_cast<size_t>(picture->stride());
        ASSERT_EQ(picture->pixels()[0], static_cast<uint8_t>(index));
        ASSERT_EQ(last[63], static_cast<uint8_t>(index));
    }
    maker.join();
}

} // namespace
