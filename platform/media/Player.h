#pragma once

#include "foundation/Observable.h"
#include "media/PlayerItem.h"

#include <functional>
#include <memory>

namespace media {

enum class ActionAtItemEnd { pause, none };

// Plays one item at a time. Its time follows dispatch::clock() while it plays (rate not 0)
// and its item is ready, so tests move playback with the manual clock. Reaching the end of
// the item posts PlayerItem::didPlayToEndTimeNotification once per pass, from the main queue,
// and then pauses or stays at the end as actionAtItemEnd says.
//
// Belongs to the main queue. There is no audio output: volume is kept but nothing is heard.
class Player : public std::enable_shared_from_this<Player> {
    struct Key {
        explicit Key() = default;
    };

public:
    using ItemCallback =
        std::function<void(const foundation::ObservedChange<std::shared_ptr<PlayerItem>>&)>;

    static std::shared_ptr<Player> make(std::shared_ptr<PlayerItem> item = nullptr);
    explicit Player(Key);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The item
    [[nodiscard]] std::shared_ptr<PlayerItem> currentItem() const { return item_.value(); }
    // Starts loading the item; time starts again at zero.
    void replaceCurrentItem(std::shared_ptr<PlayerItem> item);
    [[nodiscard]] foundation::Observation observeCurrentItem(foundation::ObservingOptions options,
                                                             ItemCallback callback);

    // Playback
    void play() { setRate(1); }
    void pause() { setRate(0); }
    [[nodiscard]] double rate() const { return rate_; }
    void setRate(double rate);
    // Seconds into the current item, within [0, duration].
    [[nodiscard]] double currentTime() const;
    // Moves to a time, clamped to the item; the completion runs on the main queue with true.
    void seek(double seconds, std::function<void(bool finished)> completion = {});
    // Prerolling is not done ahead of playback (the first frame is decoded on loading and the
    // rest on demand), so there is nothing pending to cancel.
    void cancelPendingPrerolls() {}

    // Settings
    [[nodiscard]] float volume() const { return volume_; }
    // Clamped to [0, 1].
    void setVolume(float volume);
    [[nodiscard]] ActionAtItemEnd actionAtItemEnd() const { return actionAtItemEnd_; }
    void setActionAtItemEnd(ActionAtItemEnd action) { actionAtItemEnd_ = action; }

private:
    // Time is a position at an anchor on the clock; every change first fixes the position at
    // now with the old state (freezeTime), then starts from it with the new one (resumeTime).
    void freezeTime();
    void resumeTime();
    [[nodiscard]] bool isItemReady() const;
    void scheduleEnd();
    void reachEnd();

    foundation::Observable<std::shared_ptr<PlayerItem>> item_;
    foundation::Observation itemStatus_;
    double rate_ = 0;
    float volume_ = 1;
    ActionAtItemEnd actionAtItemEnd_ = ActionAtItemEnd::pause;

    double position_ = 0;
    double anchor_ = 0;
    bool advancing_ = false;
    bool atEnd_ = false;
    // Tells a scheduled end from a stale one.
    unsigned long long endGeneration_ = 0;
};

} // namespace media
