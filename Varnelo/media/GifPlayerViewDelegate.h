#pragma once

namespace varnelo {

class GifPlayerView;

// Told when a player view has started playing a newly loaded video.
class GifPlayerViewDelegate {
public:
    virtual ~GifPlayerViewDelegate() = default;

    // On the main queue, right after playback has started.
    virtual void playerViewDidStartPlaying(GifPlayerView& playerView) = 0;
};

} // namespace varnelo
