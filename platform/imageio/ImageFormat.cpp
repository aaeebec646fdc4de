/*
 * Recognises JPEG, PNG and GIF by their leading signature bytes alone, and maps each format to a
 * filename extension; nothing past the signature is read.
 */
#include "imageio/ImageFormat.h"

namespace imageio {

std::optional<ImageFormat> imageFormat(std::string_view bytes) {
    // Input shorter than a signature simply fails starts_with, so empty bytes give nothing.
    if (bytes.starts_with("\xFF\xD8\xFF"))
        return ImageFormat::jpeg;
    if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8)))
        return ImageFormat::png;
    if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
        return ImageFormat::gif;
    return std::nullopt;
}

bool isImageData(std::string_view bytes) {
    return imageFormat(bytes).has_value();
}

std::string_view preferredFilenameExtension(ImageFormat format) {
    switch (format) {
    case ImageFormat::jpeg:
        return "jpg";
    case ImageFormat::png:
        return "png";
    case ImageFormat::gif:
        return "gif";
    }
    return "";
}

} // namespace imageio
