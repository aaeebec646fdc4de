/*
 * Builds the JSON for a test Lottie animation of one rectangle filling its canvas, and writes such
 * text to disk for tests that load animations from files. The document is assembled from the
 * inside out: opacity, then the shape group, then the layer, then the animation. Each part is an
 * ordered_json value, so it serialises with its keys in insertion order. writeAnimation creates
 * the folder first and throws instead of returning the error, so a fixture that cannot be written
 * stops the calling test at once.
 */
#include "AnimationFixtures.h"

#include "foundation/FileIO.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace servicestest {

std::string squareAnimationJson(int frames, double frameRate, int width, int height, double opacity,
                                bool fades) {
    // rlottie reads objects in one pass and needs "ty" before the rest, so keys keep their order.
    using Json = nlohmann::ordered_json;
    // Non-animated ("a" 0) opacity, used when fades is false.
    const Json staticOpacity = {{"a", 0}, {"k", opacity}};
    // Animated opacity with two keyframes: the given opacity at frame 0, falling to 0 at frame
    // `frames`. With 30 frames and opacity 100, successive frames therefore render differently.
    const Json fadingOpacity = {{"a", 1},
                                {"k", Json::array({{{"t", 0},
                                                    {"s", {opacity}},
                                                    {"e", {0}},
                                                    {"i", {{"x", {1}}, {"y", {1}}}},
                                                    {"o", {{"x", {0}}, {"y", {0}}}}},
                                                   {{"t", frames}, {"s", {0}}}})}};
    // The rectangle sits at half the width and height and has the full width and height, so it
    // covers the canvas exactly. For example, 40 by 40 gives position (20, 20) and size (40, 40).
    const Json square = {{"ty", "gr"},
                         {"it", Json::array({{{"ty", "rc"},
                                              {"d", 1},
                                              {"p", {{"a", 0}, {"k", {width / 2.0, height / 2.0}}}},
                                              {"s", {{"a", 0}, {"k", {width, height}}}},
                                              {"r", {{"a", 0}, {"k", 0}}}},
                                             {{"ty", "fl"},
                                              {"c", {{"a", 0}, {"k", {1, 0, 0, 1}}}},
                                              {"o", {{"a", 0}, {"k", 100}}},
                                              {"r", 1}},
                                             {{"ty", "tr"},
                                              {"p", {{"a", 0}, {"k", {0, 0}}}},
                                              {"a", {{"a", 0}, {"k", {0, 0}}}},
                                              {"s", {{"a", 0}, {"k", {100, 100}}}},
                                              {"r", {{"a", 0}, {"k", 0}}},
                                              {"o", {{"a", 0}, {"k", 100}}}}})}};
    // The layer lives from frame 0 to `frames` and carries the chosen opacity in its transform, so
    // a fade dims the whole square.
    const Json layer = {{"ddd", 0},
                        {"ind", 1},
                        {"ty", 4},
                        {"nm", "square"},
                        {"sr", 1},
                        {"ao", 0},
                        {"ip", 0},
                        {"op", frames},
                        {"st", 0},
                        {"bm", 0},
                        {"ks",
                         {{"o", fades ? fadingOpacity : staticOpacity},
                          {"r", {{"a", 0}, {"k", 0}}},
                          {"p", {{"a", 0}, {"k", {0, 0, 0}}}},
                          {"a", {{"a", 0}, {"k", {0, 0, 0}}}},
                          {"s", {{"a", 0}, {"k", {100, 100, 100}}}}}},
                        {"shapes", Json::array({square})}};
    // Canvas size and frame range match the layer; 30 frames at a frame rate of 30 make an
    // animation one second long.
    const Json animation = {{"v", "5.5.2"},
                            {"fr", frameRate},
                            {"ip", 0},
                            {"op", frames},
                            {"w", width},
                            {"h", height},
                            {"nm", "square"},
                            {"ddd", 0},
                            {"assets", Json::array()},
                            {"layers", Json::array({layer})}};
    return animation.dump();
}

std::filesystem::path writeAnimation(const std::filesystem::path& folder, const std::string& name,
                                     const std::string& json) {
    // Creates missing parent folders, so callers may pass a fresh case folder.
    std::filesystem::create_directories(folder);
    const auto path = folder / (name + ".json");
    if (!foundation::writeAtomically(path, json).ok())
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

} // namespace servicestest
