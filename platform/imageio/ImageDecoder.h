#pragma once

#include "foundation/Error.h"
#include "graphics/Image.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace imageio {

// Decodes a JPEG (libjpeg-turbo), a PNG or the first frame of a GIF (libavcodec) into straight
// RGBA at scale 1. Fails with unknownFormat for other bytes, corruptData when the bytes do not
// decode. A picture beyond the limits of PictureLimits.h is refused before it is decoded: a
// JPEG by its header (unsupportedSize), a PNG or GIF by its decoder (corruptData). A JPEG cut
// short still decodes, its missing rows grey, as the platform's decoder shows it.
[[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
decodeImage(std::string_view bytes);

// The same for the file's bytes; a read failure carries the system's error.
[[nodiscard]] foundation::Expected<std::shared_ptr<const graphics::Image>>
decodeImageFile(const std::filesystem::path& path);

} // namespace imageio
