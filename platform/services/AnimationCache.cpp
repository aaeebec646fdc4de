/*
 * Holds shared animations by name behind one mutex; each method keeps the lock for its whole body,
 * so lookups, replacements and clears from different threads never see a half-changed map.
 */
#include "services/AnimationCache.h"

namespace services {

AnimationCache& AnimationCache::shared() {
    static AnimationCache cache;
    return cache;
}

std::shared_ptr<const VectorAnimation> AnimationCache::animation(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second;
}

void AnimationCache::setAnimation(const std::string& name,
                                  std::shared_ptr<const VectorAnimation> animation) {
    std::lock_guard lock(mutex_);
    // A null animation is still stored as an entry, so it adds to count() and animation() then
    // returns null for that name.
    animations_[name] = std::move(animation);
}

void AnimationCache::clear() {
    std::lock_guard lock(mutex_);
    animations_.clear();
}

size_t AnimationCache::count() const {
    std::lock_guard lock(mutex_);
    return animations_.size();
}

} // namespace services
