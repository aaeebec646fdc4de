#pragma once

#include <map>
#include <memory>
#include <vector>

namespace media {
class Player;
class PlayerLayer;
} // namespace media

namespace render {

// Counts the video pictures that arrive for playing videos, so that a host can tell the
// main-queue tasks that only deliver them from work that changes the screen: a playing video
// is drawn again at its next picture anyway, and that frame shows what arrived.
//
// It takes the onNewFrame slot of each player layer drawn while its video plays. Each frame
// starts afresh: layers no longer drawn playing (paused, covered, gone) get their slot emptied,
// so a picture they asked for still draws a frame. A player counts at most once between frames,
// however many of its layers' pictures arrive then, so the count never exceeds the tasks that
// delivered them. Main queue only.
class PictureArrivals {
public:
    PictureArrivals() = default;
    PictureArrivals(const PictureArrivals&) = delete;
    PictureArrivals& operator=(const PictureArrivals&) = delete;

    // Pictures counted so far; the host compares it across the main-queue work it runs.
    [[nodiscard]] long long count() const { return *count_; }

    // Called by the renderer as a frame starts.
    void startFrame();
    // The layer's video plays in the frame being drawn.
    void watch(media::PlayerLayer& layer, const media::Player& player);

private:
    const std::shared_ptr<long long> count_ = std::make_shared<long long>(0);
    // Whether each player's picture was counted since the frame started.
    std::map<const media::Player*, std::shared_ptr<bool>> counted_;
    std::vector<std::weak_ptr<media::PlayerLayer>> watched_;
};

} // namespace render
