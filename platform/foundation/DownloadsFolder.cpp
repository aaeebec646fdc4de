/*
 * Works out the downloads folder from the environment and user-dirs.dirs, picks a file extension
 * from the leading bytes, and saves through writeNewFile, which writes a temporary file and links
 * it under the first free numbered name. The parsing helpers reduce each line to an optional path,
 * so a malformed line is skipped and parseUserDirs keeps the last line that parsed.
 */
#include "foundation/DownloadsFolder.h"

#include "foundation/FileIO.h"
#include "foundation/Sandbox.h"
#include "foundation/SystemError.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace foundation {
namespace {

constexpr std::string_view downloadKey = "XDG_DOWNLOAD_DIR";

std::filesystem::path absoluteEnvironment(const char* name) {
    const char* value = std::getenv(name);
    std::filesystem::path path = value ? value : "";
    // Unset, empty and relative values all come back as an empty path, which callers read as
    // absent.
    return path.is_absolute() ? path : std::filesystem::path{};
}

std::string_view trimLeft(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// The text between the quotes that open `text`, a backslash taking the next character as it
// is; none without both quotes.
std::optional<std::string> quoted(std::string_view text) {
    // For the text "a\"b" with its outer quotes the value is a"b; text with no closing quote gives
    // none.
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string value;
    for (size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '"')
            return value;
        if (text[at] == '\\' && at + 1 < text.size())
            ++at;
        value += text[at];
    }
    return std::nullopt;
}

// The entry's value as a path: "$HOME" or "$HOME/…" relative to home, or an absolute path.
std::optional<std::filesystem::path> expand(const std::string& value,
                                            const std::filesystem::path& home) {
    constexpr std::string_view homeVariable = "$HOME";
    // "$HOME" alone gives home, "$HOME/Downloads" gives home/Downloads, and "$HOMEX" gives none.
    if (value.starts_with(homeVariable)) {
        const std::string_view rest = std::string_view(value).substr(homeVariable.size());
        if (rest.empty())
            return home;
        if (rest.front() == '/')
            return home / rest.substr(1);
        return std::nullopt;
    }
    if (std::filesystem::path path = value; path.is_absolute())
        return path;
    return std::nullopt;
}

std::optional<std::filesystem::path> parseLine(std::string_view line,
                                               const std::filesystem::path& home) {
    line = trimLeft(line);
    // Any other entry, a comment or a blank line yields none; a longer name that merely starts
    // with the key fails the '=' check below.
    if (!line.starts_with(downloadKey))
        return std::nullopt;
    line = trimLeft(line.substr(downloadKey.size()));
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    // Spaces and tabs after '=' are skipped, but the value must be quoted: an unquoted absolute
    // path yields none.
    const auto value = quoted(trimLeft(line.substr(1)));
    return value ? expand(*value, home) : std::nullopt;
}

std::filesystem::path userDirsFile() {
    std::filesystem::path config = absoluteEnvironment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored just as an unset one is.
    if (config.empty())
        config = Sandbox::userHomeDirectory() / ".config";
    return config / "user-dirs.dirs";
}

bool startsWith(std::span<const uint8_t> bytes, size_t offset, std::string_view signature) {
    // The length check comes first, so a span shorter than offset plus signature never matches,
    // e.g. 6 bytes cannot match "ftyp" at offset 4.
    return bytes.size() >= offset + signature.size() &&
           std::equal(
               signature.begin(), signature.end(), bytes.begin() + offset,
               [](char expected, uint8_t seen) { return static_cast<uint8_t>(expected) == seen; });
}

} // namespace

std::filesystem::path DownloadsFolder::path() {
    // The environment variable wins over the file, and only when it holds an absolute path.
    if (auto folder = absoluteEnvironment("XDG_DOWNLOAD_DIR"); !folder.empty())
        return folder;
    const auto home = Sandbox::userHomeDirectory();
    // A missing or unreadable file, like one with no valid entry, falls through to home/Downloads.
    if (auto text = readFile(userDirsFile())) {
        if (auto folder = parseUserDirs(*text, home))
            return *folder;
    }
    return home / "Downloads";
}

std::optional<std::filesystem::path>
DownloadsFolder::parseUserDirs(std::string_view text, const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    while (!text.empty()) {
        // find gives npos when no newline remains; the min turns that into the text's end, and
        // remove_prefix below then empties the text, ending the loop.
        const auto end = std::min(text.find('\n'), text.size());
        if (auto folder = parseLine(text.substr(0, end), home))
            found = std::move(folder);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return found;
}

std::string DownloadsFolder::fileExtension(std::span<const uint8_t> bytes) {
    // Short or empty input fails every length check and falls through to "bin".
    if (startsWith(bytes, 0, "GIF87a") || startsWith(bytes, 0, "GIF89a"))
        return "gif";
    if (startsWith(bytes, 4, "ftyp"))
        return "mp4";
    if (startsWith(bytes, 0, "\xFF\xD8\xFF"))
        return "jpg";
    if (startsWith(bytes, 0, std::string_view("\x89PNG\r\n\x1A\n", 8)))
        return "png";
    return "bin";
}

std::string DownloadsFolder::fileName(std::string_view extension, int number) {
    std::string name = "varnelo";
    // A number of 1 or below, including 0 and negatives, gives the unnumbered name; 3 adds " (3)"
    // before the dot.
    if (number > 1)
        name += " (" + std::to_string(number) + ")";
    name += ".";
    name += extension;
    return name;
}

Expected<std::filesystem::path> DownloadsFolder::save(std::span<const uint8_t> bytes) {
    const auto folder = path();
    std::error_code error;
    // create_directories reports no error when the folder already exists; any other failure's
    // error code value goes to systemError.
    std::filesystem::create_directories(folder, error);
    if (error)
        return systemError(error.value());
    const std::string extension = fileExtension(bytes);
    // The extension is worked out once; the name function is then called with 1, 2 and so on until
    // a name is free.
    return writeNewFile(
        folder, [&](int number) { return fileName(extension, number); },
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace foundation
