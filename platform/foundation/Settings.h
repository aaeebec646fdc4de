#pragma once

#include <filesystem>
#include <string>

namespace foundation {

// The photo library's answer to a request for access (VARNELO_PHOTOS_ACCESS).
enum class PhotosAccess { authorized, denied, restricted, limited };

// The device idiom the platform reports (VARNELO_DEVICE).
enum class DeviceIdiom { phone, pad };

// The app's settings: each comes from its environment variable, read on every call, and
// falls back to its default when the variable is unset or empty.
class Settings {
public:
    // VARNELO_SERVICE_URL: scheme and host of the GIF service.
    [[nodiscard]] static std::string serviceUrl();
    // VARNELO_API_KEY: the service key. Never print it.
    [[nodiscard]] static std::string apiKey();
    // VARNELO_PHOTO_LIBRARY: where the photo library keeps its assets.
    [[nodiscard]] static std::filesystem::path photoLibraryPath();
    // VARNELO_PHOTOS_ACCESS: authorized, denied, restricted or limited; any other text counts
    // as unset.
    [[nodiscard]] static PhotosAccess photosAccess();
    // VARNELO_UPLOAD_URL: the upload address, formed but never called.
    [[nodiscard]] static std::string uploadUrl();
    // VARNELO_DEVICE: phone or pad; any other text counts as unset.
    [[nodiscard]] static DeviceIdiom deviceIdiom();

    static constexpr const char* defaultServiceUrl = "https://api.giphy.com";
    static constexpr const char* placeholderApiKey = "VarneloPlaceholderKey00000000000";
    static constexpr const char* defaultUploadUrl = "http://192.168.1.10:3000/addGif";
};

} // namespace foundation
