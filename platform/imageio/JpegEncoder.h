#pragma once

#include "foundation/Error.h"
#include "graphics/Image.h"

#include <string>

namespace imageio {

// Encodes the image as a baseline JFIF JPEG (libjpeg-turbo, 4:2:0 chroma) and returns the
// file's bytes. `quality` runs from 0 (smallest) to 1 (best), as the platform's compression
// quality does; values outside are clamped. JPEG has no alpha: the colour channels are kept
// as they are and the alpha channel is dropped.
[[nodiscard]] foundation::Expected<std::string> encodeJpeg(const graphics::Image& image,
                                                           double quality);

} // namespace imageio
