#pragma once

#include <filesystem>
#include <string>

namespace servicestest {

// A Lottie animation of one square covering its whole canvas in a colour (straight components
// 0..1, opacity 0..100), `frames` frames long at the frame rate; the square's opacity fades to
// 0 over the frames when asked, so frames can be told apart.
std::string squareAnimationJson(int frames, double frameRate, int width = 40, int height = 40,
                                double opacity = 100, bool fades = false);

// Writes "<name>.json" into the folder and returns its path.
std::filesystem::path writeAnimation(const std::filesystem::path& folder, const std::string& name,
                                     const std::string& json);

} // namespace servicestest
