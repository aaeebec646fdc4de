#pragma once

#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Where the caches folder lies for each setting of the environment, and the data (Documents/)
// beside it. Every path lies in the case's own folder, HOME included, so no case touches the
// user's real ~/.cache.
struct CachesFolderCase {
    const char* name;
    std::string varneloHome;  // under the case's folder; empty when unset
    std::string xdgCacheHome; // under the case's folder; empty when unset
    bool relativeCacheHome;   // XDG_CACHE_HOME given as the bare relative path instead
    std::string caches;       // under the case's folder
    std::string documents;    // under the case's folder
};

inline const std::vector<CachesFolderCase>& cachesFolderCases() {
    static const std::string dataDocuments = "user/.local/share/varnelo/Documents";
    static const std::vector<CachesFolderCase> cases = {
        {"no variables", "", "", false, "user/.cache/varnelo", dataDocuments},
        {"XDG_CACHE_HOME", "", "cache", false, "cache/varnelo", dataDocuments},
        {"a relative XDG_CACHE_HOME", "", "cache", true, "user/.cache/varnelo", dataDocuments},
        {"VARNELO_HOME", "home", "", false, "home/Library/Caches", "home/Documents"},
        {"both", "home", "cache", false, "home/Library/Caches", "home/Documents"},
    };
    return cases;
}

// Sets HOME, VARNELO_HOME and XDG_CACHE_HOME as the case says, in `root`, and XDG_DATA_HOME
// empty, while it lives.
class CachesFolderEnvironment {
public:
    CachesFolderEnvironment(const CachesFolderCase& c, const std::filesystem::path& root)
        : home_("HOME", (root / "user").string()),
          varneloHome_("VARNELO_HOME", under(root, c.varneloHome)),
          xdgCacheHome_("XDG_CACHE_HOME",
                        c.relativeCacheHome ? c.xdgCacheHome : under(root, c.xdgCacheHome)),
          xdgDataHome_("XDG_DATA_HOME", "") {}

private:
    static std::string under(const std::filesystem::path& root, const std::string& relative) {
        return relative.empty() ? "" : (root / relative).string();
    }

    ScopedEnv home_;
    ScopedEnv varneloHome_;
    ScopedEnv xdgCacheHome_;
    ScopedEnv xdgDataHome_;
};

} // namespace testsupport
