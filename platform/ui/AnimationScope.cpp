/*
 * Keeps one process-wide stack of animation timings, pushed by each scope's constructor and popped
 * by its destructor, so scopes must end in reverse order of creation.
 */
#include "ui/AnimationScope.h"

#include <vector>

namespace ui {
namespace {

std::vector<std::optional<AnimationTiming>>& scopes() {
    static std::vector<std::optional<AnimationTiming>> stack;
    return stack;
}

} // namespace

AnimationScope::AnimationScope(std::optional<AnimationTiming> timing) {
    scopes().push_back(timing);
}

AnimationScope::~AnimationScope() {
    scopes().pop_back();
}

std::optional<AnimationTiming> AnimationScope::current() {
    // An empty stack and an empty innermost scope both give nullopt.
    return scopes().empty() ? std::nullopt : scopes().back();
}

} // namespace ui
