#pragma once

#include "graphics/Geometry.h"
#include "graphics/Image.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace rlottie {
class Animation;
}

namespace services {

class AnimationCache;

// How a frame fills a render size that has another aspect ratio than the animation.
enum class AnimationScaling { stretch, aspectFit };

// A parsed vector animation (Lottie JSON, drawn by rlottie). Immutable once made; rendering is
// serialised, so one animation may be shared by several views and threads.
class VectorAnimation {
    struct Key {
        explicit Key() = default;
    };

public:
    // Null when the JSON is not an animation rlottie can draw. Images the animation refers to
    // are looked up in the resource folder.
    static std::shared_ptr<const VectorAnimation>
    fromJson(std::string json, const std::filesystem::path& resourceFolder = {});

    // "<name>.json" of the animations folder: through the cache (the shared one unless told
    // otherwise), which parses it again only when the file's bytes have changed; or, with a
    // null cache, a fresh parse that no one else shares. Null when the name is not a plain
    // file name or the file is missing or not an animation. Any thread.
    static std::shared_ptr<const VectorAnimation> named(const std::string& name);
    static std::shared_ptr<const VectorAnimation> named(const std::string& name,
                                                        AnimationCache* cache);
    // Where named() looks; resources/animations of the source tree until set.
    static void setAnimationsFolder(std::filesystem::path folder);
    [[nodiscard]] static std::filesystem::path animationsFolder();

    VectorAnimation(Key, std::unique_ptr<rlottie::Animation> animation, std::string contentKey);
    ~VectorAnimation();
    VectorAnimation(const VectorAnimation&) = delete;
    VectorAnimation& operator=(const VectorAnimation&) = delete;

    // Frames per second, the number of frames (numbered from 0) and their duration in seconds.
    [[nodiscard]] double frameRate() const { return frameRate_; }
    [[nodiscard]] int frameCount() const { return frameCount_; }
    [[nodiscard]] double duration() const { return frameCount_ / frameRate_; }
    // The size the animation was drawn at.
    [[nodiscard]] graphics::Size size() const { return size_; }
    // Identifies the JSON it was parsed from: equal keys, equal bytes.
    [[nodiscard]] const std::string& contentKey() const { return contentKey_; }

    // The frame (clamped into the animation) drawn into a fresh image of the pixel size, on a
    // transparent background; null for an empty size.
    [[nodiscard]] std::shared_ptr<const graphics::Image>
    render(int frame, int pixelWidth, int pixelHeight,
           AnimationScaling scaling = AnimationScaling::aspectFit) const;

private:
    std::unique_ptr<rlottie::Animation> animation_;
    std::string contentKey_;
    double frameRate_ = 0;
    int frameCount_ = 0;
    graphics::Size size_;
    mutable std::mutex renderMutex_;
};

} // namespace services
