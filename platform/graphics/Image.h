#pragma once

#include "graphics/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace graphics {

// An immutable bitmap: 8-bit RGBA rows, straight alpha, top row first, no padding. Its size in
// points is its pixel size divided by its scale. Shared by pointer, never copied implicitly.
class Image {
    struct Key {
        explicit Key() = default;
    };

public:
    // Null when the size is empty or the pixels do not fill it.
    static std::shared_ptr<const Image> make(int pixelWidth, int pixelHeight,
                                             std::vector<uint8_t> rgba, double scale = 1.0);
    Image(Key, int pixelWidth, int pixelHeight, std::vector<uint8_t> rgba, double scale);

    // A PNG of the app's images folder: "<name>@3x.png", "<name>@2x.png" (at that scale) or
    // "<name>.png", the first that exists. Loaded once and shared: the same name gives the
    // same image. Null when there is none, it cannot be read, or the name is not a plain file
    // name. Any thread.
    static std::shared_ptr<const Image> named(const std::string& name);
    // Where named() looks; resources/images of the source tree until set. Drops the cache.
    static void setImagesFolder(std::filesystem::path folder);
    [[nodiscard]] static std::filesystem::path imagesFolder();

    [[nodiscard]] int pixelWidth() const { return pixelWidth_; }
    [[nodiscard]] int pixelHeight() const { return pixelHeight_; }
    [[nodiscard]] double scale() const { return scale_; }
    [[nodiscard]] Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
    [[nodiscard]] const std::vector<uint8_t>& rgba() const { return rgba_; }
    [[nodiscard]] int stride() const { return pixelWidth_ * 4; }

private:
    int pixelWidth_;
    int pixelHeight_;
    double scale_;
    std::vector<uint8_t> rgba_;
};

} // namespace graphics
