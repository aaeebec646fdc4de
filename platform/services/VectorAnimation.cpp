/*
 * Loads Lottie animations through rlottie and renders their frames as images. fromJson parses and
 * rejects animations that cannot be drawn. named reads a file from the shared animations folder
 * and reuses the cached animation when its content key still matches the file's bytes. render
 * draws one frame under a lock and converts rlottie's premultiplied ARGB into straight RGBA bytes.
 */
#include "services/VectorAnimation.h"

#include "foundation/FileIO.h"
#include "services/AnimationCache.h"

#include <algorithm>
#include <functional>
#include <rlottie.h>
#include <sstream>
#include <vector>

namespace services {
namespace {

// The animations folder, shared by all threads and read or replaced only under its mutex.
struct Folder {
    std::mutex mutex;
    // Guarded by mutex.
    std::filesystem::path path = std::filesystem::path(VARNELO_RESOURCES_DIR) / "animations";
};

Folder& folder() {
    static Folder shared;
    return shared;
}

// Refuses empty names, names starting with a dot, and names containing a slash or a NUL, so
// "<name>.json" stays a file directly inside the folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A hex hash, a dash and the decimal byte count, for example "<hash>-512" for a 512-byte file; it
// also serves as rlottie's key for the data.
std::string contentKeyOf(const std::string& json) {
    std::ostringstream key;
    key << std::hex << std::hash<std::string>{}(json) << '-' << std::dec << json.size();
    return key.str();
}

// rlottie draws premultiplied native-endian ARGB words; images keep straight RGBA bytes.
std::vector<uint8_t> straightRgba(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t index = 0; index < argb.size(); ++index) {
        const uint32_t pixel = argb[index];
        const uint32_t alpha = pixel >> 24;
        const auto unpremultiply = [alpha](uint32_t channel) {
            return static_cast<uint8_t>(
                alpha == 0 ? 0 : std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
        };
        uint8_t* out = &rgba[index * 4];
        // Red comes from bits 16–23, green from 8–15, blue from 0–7, and alpha from the top byte.
        out[0] = unpremultiply((pixel >> 16) & 0xFF);
        out[1] = unpremultiply((pixel >> 8) & 0xFF);
        out[2] = unpremultiply(pixel & 0xFF);
        out[3] = static_cast<uint8_t>(alpha);
    }
    return rgba;
}

} // namespace

std::shared_ptr<const VectorAnimation>
VectorAnimation::fromJson(std::string json, const std::filesystem::path& resourceFolder) {
    auto contentKey = contentKeyOf(json);
    // rlottie joins image names straight onto the resource path.
    std::string resourcePath = resourceFolder.empty() ? "" : resourceFolder.string();
    if (!resourcePath.empty() && resourcePath.back() != '/')
        resourcePath += '/';
    // Sharing goes through AnimationCache, so rlottie's own model cache stays out of it.
    auto animation = rlottie::Animation::loadFromData(std::move(json), contentKey, resourcePath,
                                                      /*cachePolicy=*/false);
    if (!animation)
        return nullptr;
    auto made = std::make_shared<VectorAnimation>(Key{}, std::move(animation), contentKey);
    // The negated comparisons also reject NaN; a positive frame rate keeps duration() from
    // dividing by zero.
    if (made->frameCount() <= 0 || !(made->frameRate() > 0) ||
        !(made->size().width > 0 && made->size().height > 0))
        return nullptr;
    return made;
}

std::shared_ptr<const VectorAnimation> VectorAnimation::named(const std::string& name) {
    return named(name, &AnimationCache::shared());
}

std::shared_ptr<const VectorAnimation> VectorAnimation::named(const std::string& name,
                                                              AnimationCache* cache) {
    if (!isPlainFileName(name))
        return nullptr;
    // Read once, so the file and the images it names come from the same folder even if it is
    // changed meanwhile.
    const auto animationsPath = animationsFolder();
    // The file is always read, even on a cache hit, because the content key is computed from its
    // bytes.
    auto json = foundation::readFile(animationsPath / (name + ".json"));
    if (!json)
        return nullptr;
    if (cache) {
        const auto cached = cache->animation(name);
        if (cached && cached->contentKey() == contentKeyOf(*json))
            return cached;
    }
    // Only a successful parse goes into the cache, keyed by name, so a bad file leaves any older
    // entry in place.
    auto animation = fromJson(std::move(*json), animationsPath);
    if (cache && animation)
        cache->setAnimation(name, animation);
    return animation;
}

void VectorAnimation::setAnimationsFolder(std::filesystem::path path) {
    auto& shared = folder();
    std::lock_guard lock(shared.mutex);
    shared.path = std::move(path);
}

std::filesystem::path VectorAnimation::animationsFolder() {
    auto& shared = folder();
    std::lock_guard lock(shared.mutex);
    return shared.path;
}

VectorAnimation::VectorAnimation(Key, std::unique_ptr<rlottie::Animation> animation,
                                 std::string contentKey)
    : animation_(std::move(animation)), contentKey_(std::move(contentKey)),
      frameRate_(animation_->frameRate()), frameCount_(static_cast<int>(animation_->totalFrame())) {
    size_t width = 0;
    size_t height = 0;
    // rlottie reports the size through out-parameters.
    animation_->size(width, height);
    size_ = {static_cast<double>(width), static_cast<double>(height)};
}

VectorAnimation::~VectorAnimation() = default;

std::shared_ptr<const graphics::Image> VectorAnimation::render(int frame, int pixelWidth,
                                                               int pixelHeight,
                                                               AnimationScaling scaling) const {
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return nullptr;
    const auto width = static_cast<size_t>(pixelWidth);
    const auto height = static_cast<size_t>(pixelHeight);
    // rlottie clears bytesPerLine × height from the buffer's start, so the buffer is exactly
    // the frame and nothing more.
    std::vector<uint32_t> argb(width * height);
    rlottie::Surface surface(argb.data(), width, height, width * sizeof(uint32_t));
    // Clamps into 0 … frameCount − 1: frame 120 of a 60-frame animation draws frame 59, and −3
    // draws frame 0.
    const auto frameNumber = static_cast<size_t>(std::clamp(frame, 0, frameCount_ - 1));
    {
        // Only the draw is locked; the colour conversion runs outside the lock on this call's own
        // buffer.
        std::lock_guard lock(renderMutex_);
        // The last argument keeps the aspect ratio only for aspectFit; stretch fills the whole
        // buffer.
        animation_->renderSync(frameNumber, surface, scaling == AnimationScaling::aspectFit);
    }
    return graphics::Image::make(pixelWidth, pixelHeight, straightRgba(argb));
}

} // namespace services
