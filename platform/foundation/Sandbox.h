#pragma once

#include <filesystem>

namespace foundation {

// The app's own folders. Its data lives under VARNELO_HOME (default $XDG_DATA_HOME/varnelo, else
// ~/.local/share/varnelo); its caches, which the app never deletes, in $XDG_CACHE_HOME/varnelo
// (else ~/.cache/varnelo), where Linux keeps what may be thrown away, unless VARNELO_HOME is set,
// which then holds them too as Library/Caches/. A relative XDG base is ignored. The environment
// is read on every call, and each folder is created when it is asked for; a folder that cannot
// be created is still returned, so the first read or write in it reports the system's error.
// The first time the process asks for Documents/ or the caches folder, the temporaries of
// atomic writes that a killed process left at its top level are removed off the main queue
// (see LeftoverSweep.h).
class Sandbox {
public:
    [[nodiscard]] static std::filesystem::path homeDirectory();
    // The user's home: $HOME, else the password entry's, else "/". Never created.
    [[nodiscard]] static std::filesystem::path userHomeDirectory();
    // Documents/
    [[nodiscard]] static std::filesystem::path documentsDirectory();
    // $VARNELO_HOME/Library/Caches/ when VARNELO_HOME is set, else $XDG_CACHE_HOME/varnelo/
    // (else ~/.cache/varnelo/)
    [[nodiscard]] static std::filesystem::path cachesDirectory();
    // Library/Preferences/
    [[nodiscard]] static std::filesystem::path preferencesDirectory();
};

} // namespace foundation
