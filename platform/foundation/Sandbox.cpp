#include "foundation/Sandbox.h"

#include "foundation/LeftoverSweep.h"

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace foundation {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::filesystem::path existingFolder(std::filesystem::path folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// VARNELO_HOME, when it is set and not empty.
std::optional<std::filesystem::path> appHome() {
    if (auto home = environment("VARNELO_HOME"); !home.empty())
        return home;
    return std::nullopt;
}

// $VARIABLE/varnelo, else ~/FALLBACK/varnelo: the XDG rules ignore a relative base.
std::filesystem::path xdgAppFolder(const char* variable, const std::filesystem::path& fallback) {
    if (std::filesystem::path base = environment(variable); base.is_absolute())
        return base / "varnelo";
    return Sandbox::userHomeDirectory() / fallback / "varnelo";
}

// A folder the app writes into atomically: the first time the process asks for it, the
// temporaries a killed process left there are swept away.
std::filesystem::path sweptFolder(std::filesystem::path folder) {
    existingFolder(folder);
    sweepOnFirstUse(folder, [folder] { removeAbandonedTemporaries(folder); });
    return folder;
}

} // namespace

std::filesystem::path Sandbox::userHomeDirectory() {
    if (auto home = environment("HOME"); !home.empty())
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::filesystem::path Sandbox::homeDirectory() {
    if (auto home = appHome())
        return existingFolder(*home);
    return existingFolder(xdgAppFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share"));
}

std::filesystem::path Sandbox::documentsDirectory() {
    return sweptFolder(homeDirectory() / "Documents");
}

std::filesystem::path Sandbox::cachesDirectory() {
    // A home of the app's own keeps everything in one folder (tests, a portable home).
    if (auto home = appHome())
        return sweptFolder(*home / "Library" / "Caches");
    // Otherwise the caches, which nothing here ever deletes, go where Linux users and their
    // tools expect files that may be thrown away, not among the data they keep and back up.
    return sweptFolder(xdgAppFolder("XDG_CACHE_HOME", ".cache"));
}

std::filesystem::path Sandbox::preferencesDirectory() {
    return existingFolder(homeDirectory() / "Library" / "Preferences");
}

} // namespace foundation
