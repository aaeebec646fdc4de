/*
 * Loads named PNG images from a configurable folder into a process-wide cache. A single Library,
 * guarded by one mutex, holds both the folder and the cache. named keeps that lock across the
 * lookup, the file probes and the decoding, so concurrent calls for one name decode it once and
 * share the result. readPng converts cairo's premultiplied native-endian ARGB surface into the
 * straight RGBA rows that Image stores.
 */
#include "graphics/Image.h"

#include <cairo.h>
#include <map>
#include <mutex>

namespace graphics {
namespace {

struct Library {
    std::mutex mutex;
    // Guarded by mutex.
    std::filesystem::path folder = std::filesystem::path(VARNELO_RESOURCES_DIR) / "images";
    // Only successful loads are stored, so a missing image is searched for again on every call.
    std::map<std::string, std::shared_ptr<const Image>> cache;
};

Library& library() {
    // A function-local static is built on first use, and its initialisation is thread-safe.
    static Library shared;
    return shared;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};

// Cairo hands back premultiplied native-endian ARGB; images keep straight RGBA bytes.
std::shared_ptr<const Image> readPng(const std::filesystem::path& path, double scale) {
    // The deleter destroys the surface on every return. A failed load shows up in the surface
    // status, which is checked next.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // The surface must be flushed before its pixel memory is read directly.
    cairo_surface_flush(surface.get());
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    if (!data || width <= 0 || height <= 0)
        return nullptr;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Rows are stride bytes apart, which can exceed width·4, so each row start comes from the
        // stride. Each pixel is one native-endian 32-bit word with alpha in the top byte.
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = pixel >> 24;
            const auto unpremultiply = [alpha](uint32_t channel) {
                // Rounds to the nearest value: a premultiplied 64 at alpha 128 gives (64·255 + 64)
                // / 128 = 128. Fully transparent pixels become black with alpha 0.
                return static_cast<uint8_t>(alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha);
            };
            uint8_t* out = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) +
                                  static_cast<size_t>(x)) *
                                 4];
            out[0] = unpremultiply((pixel >> 16) & 0xFF);
            out[1] = unpremultiply((pixel >> 8) & 0xFF);
            out[2] = unpremultiply(pixel & 0xFF);
            out[3] = static_cast<uint8_t>(alpha);
        }
    }
    return Image::make(width, height, std::move(rgba), scale);
}

bool isPlainFileName(const std::string& name) {
    // Rejects names that could leave the folder or name hidden files: empty names, names with a
    // leading dot (which covers ".."), any slash, and an embedded NUL.
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::shared_ptr<const Image> Image::named(const std::string& name) {
    if (!isPlainFileName(name))
        return nullptr;
    auto& shared = library();
    std::lock_guard lock(shared.mutex);
    if (const auto cached = shared.cache.find(name); cached != shared.cache.end())
        return cached->second;
    std::shared_ptr<const Image> image;
    // Tries the highest scale first. A candidate that exists but fails to decode falls through to
    // the next suffix.
    for (const auto& [suffix, scale] :
         {std::pair{"@3x.png", 3.0}, std::pair{"@2x.png", 2.0}, std::pair{".png", 1.0}}) {
        const auto path = shared.folder / (name + suffix);
        std::error_code error;
        // Passing an error_code makes is_regular_file report false on filesystem errors instead of
        // throwing.
        if (std::filesystem::is_regular_file(path, error) && (image = readPng(path, scale)))
            break;
    }
    if (image)
        shared.cache[name] = image;
    return image;
}

void Image::setImagesFolder(std::filesystem::path folder) {
    auto& shared = library();
    std::lock_guard lock(shared.mutex);
    shared.folder = std::move(folder);
    // Cached images came from the old folder, so they are dropped. Pointers already handed out
    // stay valid, since callers share ownership.
    shared.cache.clear();
}

std::filesystem::path Image::imagesFolder() {
    auto& shared = library();
    std::lock_guard lock(shared.mutex);
    return shared.folder;
}

} // namespace graphics
