#pragma once

namespace varnelo {

// The tag-entry modal's animations.
enum class TextModalAnimation { success, funny };

// The name of the vector animation the kind shows.
constexpr const char* animationName(TextModalAnimation kind) {
    return kind == TextModalAnimation::success ? "successUploading" : "funny";
}

} // namespace varnelo
