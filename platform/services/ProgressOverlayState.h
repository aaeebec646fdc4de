#pragma once

#include "graphics/Color.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace services {

// What dims the screen behind the overlay and whether it takes the touches. none lets touches
// through; the others swallow them: clear draws nothing, black and gradient dim with black,
// custom dims with the background-layer colour.
enum class ProgressOverlayMaskType { none, clear, black, gradient, custom };

// The colours of the overlay's box: light (white box, black content), dark (black box, white
// content) or custom (the foreground and background colours).
enum class ProgressOverlayStyle { light, dark, custom };

// What the overlay shows.
enum class ProgressOverlayKind { none, spinner, progress, success, error, info };

// Names one display of the overlay: every show, of any kind, gets a new one when it is called.
// Whoever showed something can dismiss just that display and never a later one.
enum class ProgressOverlayDisplay : std::uint64_t {};

// The overlay's process-wide settings; each stays until it is set again.
struct ProgressOverlaySettings {
    ProgressOverlayMaskType maskType = ProgressOverlayMaskType::none;
    ProgressOverlayStyle style = ProgressOverlayStyle::light;
    graphics::Color foregroundColor = graphics::Color::black();
    graphics::Color backgroundColor = graphics::Color::fromWhite(0.96);
    graphics::Color backgroundLayerColor = graphics::Color::fromWhite(0, 0.4);
    // The longest a message stays up, in seconds.
    double maximumDismissTimeInterval = std::numeric_limits<double>::infinity();

    bool operator==(const ProgressOverlaySettings&) const = default;
};

// What the overlay shows now. `progress` is the fraction last reported, kept as reported (the
// bar clamps what it draws).
struct ProgressOverlayState {
    bool isVisible = false;
    ProgressOverlayKind kind = ProgressOverlayKind::none;
    std::optional<std::string> status;
    double progress = 0;

    bool operator==(const ProgressOverlayState&) const = default;
};

} // namespace services
