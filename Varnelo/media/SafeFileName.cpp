/*
 * Turns outside texts into single path components, and joins a name to a folder only when the
 * result stays directly in that folder.
 */
#include "Varnelo/media/SafeFileName.h"

#include <cstdio>

namespace varnelo {

std::string escapedForFileName(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '/' || c == '\0' || c == '%') {
            char hex[4];
            // A '/' becomes "%2F"; the four bytes hold '%', two hex digits and the terminator.
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::optional<std::filesystem::path> fileDirectlyIn(const std::filesystem::path& folder,
                                                    const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    const std::filesystem::path file = folder / name;
    // Rejects names holding a separator or absolute ones: "a/b" gives a parent of folder/a.
    if (file.parent_path() != folder)
        return std::nullopt;
    return file;
}

} // namespace varnelo
