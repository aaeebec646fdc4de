/*
 * Reads each setting from the environment on every call and falls back to the header's defaults.
 */
#include "foundation/Settings.h"

#include "foundation/Sandbox.h"

#include <cstdlib>

namespace foundation {
namespace {

std::string environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so VARNELO_API_KEY="" still gives the default.
    return value && *value ? value : fallback;
}

} // namespace

std::string Settings::serviceUrl() {
    return environment("VARNELO_SERVICE_URL", defaultServiceUrl);
}

std::string Settings::apiKey() {
    return environment("VARNELO_API_KEY", placeholderApiKey);
}

std::filesystem::path Settings::photoLibraryPath() {
    // Unset, the library lives under the app's home folder, which homeDirectory() creates.
    if (auto path = environment("VARNELO_PHOTO_LIBRARY", ""); !path.empty())
        return path;
    return Sandbox::homeDirectory() / "PhotoLibrary";
}

PhotosAccess Settings::photosAccess() {
    const std::string access = environment("VARNELO_PHOTOS_ACCESS", "");
    if (access == "denied")
        return PhotosAccess::denied;
    if (access == "restricted")
        return PhotosAccess::restricted;
    if (access == "limited")
        return PhotosAccess::limited;
    // Any other value, a misspelling or an unset variable included, gives authorized.
    return PhotosAccess::authorized;
}

std::string Settings::uploadUrl() {
    return environment("VARNELO_UPLOAD_URL", defaultUploadUrl);
}

DeviceIdiom Settings::deviceIdiom() {
    // Only the exact text "pad" selects the pad idiom.
    return environment("VARNELO_DEVICE", "") == "pad" ? DeviceIdiom::pad : DeviceIdiom::phone;
}

} // namespace foundation
