#pragma once

#include "foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace foundation {

// Where files the user saves for keeping go, and what they are called there. The folder is
// XDG_DOWNLOAD_DIR, else the DOWNLOAD entry of user-dirs.dirs ($XDG_CONFIG_HOME, else
// ~/.config), else ~/Downloads; relative values are ignored, as the XDG rules say. The
// environment and the file are read on every call.
class DownloadsFolder {
public:
    [[nodiscard]] static std::filesystem::path path();

    // The DOWNLOAD entry of a user-dirs.dirs text with "$HOME" expanded to `home`; none when
    // it is missing or not absolute. A later valid entry wins over an earlier one.
    [[nodiscard]] static std::optional<std::filesystem::path>
    parseUserDirs(std::string_view text, const std::filesystem::path& home);

    // "gif", "mp4", "jpg" or "png" by the bytes' signature, else "bin".
    [[nodiscard]] static std::string fileExtension(std::span<const uint8_t> bytes);

    // "varnelo.gif" for 1, "varnelo (2).gif" for 2, …
    [[nodiscard]] static std::string fileName(std::string_view extension, int number);

    // Writes the bytes as a new file in the folder (made when missing), named by their
    // signature and numbered on a clash; an existing file is never replaced and a failure
    // leaves nothing behind. Returns the path written. Blocks on the disk: not for the main
    // queue.
    [[nodiscard]] static Expected<std::filesystem::path> save(std::span<const uint8_t> bytes);
};

} // namespace foundation
