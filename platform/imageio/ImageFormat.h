#pragma once

#include <optional>
#include <string_view>

namespace imageio {

enum class ImageFormat { jpeg, png, gif };

// The format the bytes announce by their signature; nothing when they announce none we read.
// Says nothing about whether the rest of the bytes decode.
[[nodiscard]] std::optional<ImageFormat> imageFormat(std::string_view bytes);

// True when the bytes start like a JPEG, PNG or GIF file.
[[nodiscard]] bool isImageData(std::string_view bytes);

// "jpg", "png" or "gif".
[[nodiscard]] std::string_view preferredFilenameExtension(ImageFormat format);

} // namespace imageio
