#pragma once

#include <string>
#include <string_view>

namespace desktop {

// How a window puts its frames on the display.
enum class PresentPath {
    // SDL's accelerated renderer, synchronised with the display: a real GPU does the upload.
    accelerated,
    // The window's own surface, filled by a copy and handed to the display server as it is.
    // Without a GPU the accelerated renderer is OpenGL in software, which costs a core of its
    // own to do what a copy does.
    windowSurface,
};

// The cheapest path for the OpenGL renderer a context reports (GL_RENDERER); empty when no
// context could be made.
[[nodiscard]] PresentPath presentPathFor(std::string_view glRenderer);

// Asks OpenGL once, through a hidden probe window of its own, which renderer it would use;
// empty when no context can be made (no GL driver, SDL's dummy video) or while SDL's video is
// started (the probe opens a display connection of its own). OpenGL is reached through SDL,
// so the program does not link it.
[[nodiscard]] std::string probeGlRenderer();

} // namespace desktop
