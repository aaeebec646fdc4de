/*
 * Puts a callback on each playing video layer that bumps a shared count at most once per player
 * per frame, and takes those callbacks back as the next frame starts.
 */
#include "render/PictureArrivals.h"

#include "media/PlayerLayer.h"

#include <utility>

namespace render {

void PictureArrivals::startFrame() {
    // The list is taken out whole; layers already destroyed fail to lock and are skipped.
    for (const auto& weak : std::exchange(watched_, {})) {
        if (auto layer = weak.lock())
            layer->onNewFrame = nullptr;
    }
    counted_.clear();
}

void PictureArrivals::watch(media::PlayerLayer& layer, const media::Player& player) {
    auto& counted = counted_[&player];
    if (!counted)
        counted = std::make_shared<bool>(false);
    // The callback captures the count and the flag by shared pointer, not `this`, so it works
    // without this object.
    layer.onNewFrame = [count = count_, counted] {
        if (!*counted) {
            *counted = true;
            ++*count;
        }
    };
    watched_.push_back(std::static_pointer_cast<media::PlayerLayer>(layer.shared_from_this()));
}

} // namespace render
