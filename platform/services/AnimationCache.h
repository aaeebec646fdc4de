#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace services {

class VectorAnimation;

// Parsed animations by name, so views that show the same animation share one parse. An entry
// whose source has changed since it was parsed is never handed out (see VectorAnimation::named).
// Thread-safe.
class AnimationCache {
public:
    // The one most views use.
    static AnimationCache& shared();

    AnimationCache() = default;
    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

    // The animation kept under the name, or null.
    [[nodiscard]] std::shared_ptr<const VectorAnimation> animation(const std::string& name) const;
    // Keeps the animation under the name, replacing what was there.
    void setAnimation(const std::string& name, std::shared_ptr<const VectorAnimation> animation);
    void clear();
    [[nodiscard]] size_t count() const;

private:
    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::map<std::string, std::shared_ptr<const VectorAnimation>> animations_;
};

} // namespace services
