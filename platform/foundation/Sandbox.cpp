#include "foundation/Sandbox.h"

#include "foundation/LeftoverSweep.h"

#include <cstdlib>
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
    if (auto home = environment("VARNELO_HOME"); !home.empty())
        return existingFolder(home);
    // The XDG rules ignore a relative data home.
    if (std::filesystem::path data = environment("XDG_DATA_HOME"); data.is_absolute())
        return existingFolder(data / "varnelo");
    return existingFolder(userHomeDirectory() / ".local" / "share" / "varnelo");
}

std::filesystem::path Sandbox::documentsDirectory() {
    return sweptFolder(homeDirectory() / "Documents");
}

std::filesystem::path Sandbox::cachesDirectory() {
    return sweptFolder(homeDirectory() / "Library" / "Caches");
}

std::filesystem::path Sandbox::preferencesDirectory() {
    return existingFolder(homeDirectory() / "Library" / "Preferences");
}

} // namespace foundation
