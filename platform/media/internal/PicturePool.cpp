#include "media/internal/PicturePool.h"

#include <mutex>
#include <vector>

namespace media::detail {

// Shared by the pool and its pictures' deleters, so a picture released after the item went
// away still has somewhere to go back to.
class PicturePool::Shelf {
public:
    // A free buffer of the size; free buffers of other sizes go, since the size asked for only
    // changes when the layer does.
    std::unique_ptr<libav::PackedPicture> take(int width, int height) {
        std::lock_guard lock(mutex_);
        std::erase_if(free_, [&](const auto& buffer) {
            return buffer->width() != width || buffer->height() != height;
        });
        if (free_.empty())
            return nullptr;
        auto buffer = std::move(free_.back());
        free_.pop_back();
        return buffer;
    }

    void giveBack(std::unique_ptr<libav::PackedPicture> buffer) {
        std::lock_guard lock(mutex_);
        // Enough for the next picture to be made while one is on screen; more would only
        // hold memory.
        if (free_.size() < maxFree)
            free_.push_back(std::move(buffer));
    }

    size_t freeCount() const {
        std::lock_guard lock(mutex_);
        return free_.size();
    }

private:
    static constexpr size_t maxFree = 2;

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::vector<std::unique_ptr<libav::PackedPicture>> free_;
};

// The deleter of a pool's pictures: the picture goes, its buffer returns to the shelf.
struct PicturePool::GiveBack {
    std::shared_ptr<Shelf> shelf;
    libav::PackedPicture* buffer;

    void operator()(const VideoPicture* picture) const {
        delete picture;
        shelf->giveBack(std::unique_ptr<libav::PackedPicture>(buffer));
    }
};

PicturePool::PicturePool() : shelf_(std::make_shared<Shelf>()) {}

foundation::Expected<std::shared_ptr<const VideoPicture>> PicturePool::make(int width, int height,
                                                                            const Fill& fill) {
    auto buffer = shelf_->take(width, height);
    if (!buffer) {
        auto made = libav::PackedPicture::make(AV_PIX_FMT_BGRA, width, height);
        if (!made)
            return made.error();
        buffer = std::move(made.value());
    }
    if (auto status = fill(*buffer); !status) {
        shelf_->giveBack(std::move(buffer));
        return status.error();
    }
    auto* picture = new VideoPicture(width, height, buffer->stride(), buffer->pixels());
    return std::shared_ptr<const VideoPicture>(picture, GiveBack{shelf_, buffer.release()});
}

size_t PicturePool::freeCount() const {
    return shelf_->freeCount();
}

} // namespace media::detail
