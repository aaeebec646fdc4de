#include "foundation/LeftoverSweep.h"

#include "dispatch/Queue.h"
#include "foundation/FileIO.h"

#include <mutex>
#include <optional>
#include <set>

namespace foundation {
namespace {

namespace fs = std::filesystem;

// A file being written keeps its own time fresh, not its folder's, so a folder counts as
// changed when anything directly in it changed.
std::optional<fs::file_time_type> lastModified(const fs::path& path) {
    std::error_code error;
    fs::file_time_type latest = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    if (!fs::is_directory(fs::symlink_status(path, error)))
        return latest;
    for (fs::directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code unreadable;
        const fs::file_time_type time = entry->last_write_time(unreadable);
        if (!unreadable && time > latest)
            latest = time;
    }
    if (error)
        return std::nullopt;
    return latest;
}

bool isRegularFile(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.symlink_status(error).type() == fs::file_type::regular;
}

// True the first time it is asked about the folder in this process.
bool isFirstUse(const fs::path& folder) {
    struct Swept {
        std::mutex mutex;
        // Guarded by mutex.
        std::set<fs::path> folders;
    };
    // Never destroyed: background work may still name a folder while the process exits.
    static auto* swept = new Swept;
    std::lock_guard lock(swept->mutex);
    return swept->folders.insert(folder.lexically_normal()).second;
}

} // namespace

bool isAbandoned(const fs::path& path) {
    const auto modified = lastModified(path);
    return modified && *modified < fs::file_time_type::clock::now() - abandonedAfter;
}

void removeAbandonedTemporaries(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (isTemporaryFileName(entry->path().filename().string()) && isRegularFile(*entry) &&
            isAbandoned(entry->path())) {
            std::error_code ignored;
            fs::remove(entry->path(), ignored);
        }
    }
}

void sweepOnFirstUse(const fs::path& folder, std::function<void()> sweep) {
    if (isFirstUse(folder))
        dispatch::Queue::global(dispatch::QualityOfService::background).async(std::move(sweep));
}

} // namespace foundation
