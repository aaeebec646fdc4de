#pragma once

#include <filesystem>

namespace foundation {

// The app's own folders under VARNELO_HOME (default $XDG_DATA_HOME/varnelo, else
// ~/.local/share/varnelo). The environment is read on every call, and each folder is created
// when it is asked for; a folder that cannot be created is still returned, so the first
// read or write in it reports the system's error. The first time the process asks for
// Documents/ or Library/Caches/, the temporaries of atomic writes that a killed process left at
// its top level are removed off the main queue (see LeftoverSweep.h).
class Sandbox {
public:
    [[nodiscard]] static std::filesystem::path homeDirectory();
    // The user's home: $HOME, else the password entry's, else "/". Never created.
    [[nodiscard]] static std::filesystem::path userHomeDirectory();
    // Documents/
    [[nodiscard]] static std::filesystem::path documentsDirectory();
    // Library/Caches/
    [[nodiscard]] static std::filesystem::path cachesDirectory();
    // Library/Preferences/
    [[nodiscard]] static std::filesystem::path preferencesDirectory();
};

} // namespace foundation
