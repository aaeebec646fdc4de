#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace foundation {

// Clearing away what a process killed in the middle of a write left behind: temporary files of
// writeAtomically and writeNewFile, and whatever a module knows to be half made (the photo
// library's unlisted asset folders). A sweep takes only what nobody has changed for a while,
// since another process sharing the folder may still be writing it, and it never throws: a
// leftover that cannot be removed stays for a later process.

// How long a leftover must lie unchanged before a sweep may remove it.
inline constexpr std::chrono::minutes abandonedAfter{10};

// True when the file, or the folder and everything directly in it, was last modified more
// than abandonedAfter ago. False when the path is missing or cannot be read.
[[nodiscard]] bool isAbandoned(const std::filesystem::path& path);

// Removes the abandoned temporary files (isTemporaryFileName) lying directly in the folder.
// Nothing else: no other name, no folder, nothing inside a subfolder.
void removeAbandonedTemporaries(const std::filesystem::path& folder);

// Runs the sweep on the background global queue the first time the process names this folder,
// and never again for it; returns at once. Safe to call from any thread.
void sweepOnFirstUse(const std::filesystem::path& folder, std::function<void()> sweep);

} // namespace foundation
