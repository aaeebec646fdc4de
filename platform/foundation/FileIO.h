#pragma once

#include "foundation/Error.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Whole-file reads and writes. Failures carry errno and the system's own text
// (domain posixErrorDomain).

// The file's bytes. With a limit, a file longer than it fails with EFBIG, whether its size says
// so or its bytes run past the limit while it is read; no more than one buffer past the limit
// is ever held.
[[nodiscard]] Expected<std::string> readFile(const std::filesystem::path& path,
                                             std::optional<std::uintmax_t> maxBytes = std::nullopt);

// Judges the written temporary file, at its own path, before it takes the target's place.
using TemporaryCheck = std::function<Status(const std::filesystem::path& temporary)>;

// Replaces the file at the path with the bytes as one step: they go to a temporary file in
// the same folder (see isTemporaryFileName), reach the disk, pass the check if one is given, and
// are renamed over the target. Any name the folder allows can be written. Readers see the old
// file or the new one, never a part; on failure, a refusal by the check included (its error is
// returned), the target is untouched and the temporary file is gone. The new file is readable
// by all (0644).
[[nodiscard]] Status writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                     const TemporaryCheck& check = {});

// Writes the bytes as a new file in the folder under the first free name of nameFor(1),
// nameFor(2), … up to nameFor(maximumNameNumber): they go to a temporary file in the folder,
// reach the disk, and are linked under the name, so the file appears whole and an existing
// file is never replaced. Returns the path written; on failure nothing is left behind.
[[nodiscard]] Expected<std::filesystem::path>
writeNewFile(const std::filesystem::path& folder,
             const std::function<std::string(int number)>& nameFor, std::string_view bytes);
inline constexpr int maximumNameNumber = 9999;

// True for the names of the temporary files that writeAtomically and writeNewFile make:
// ".%tmp-" and 12 letters or digits. No name the app makes takes this form (escaped names write
// "%" only before two hex digits), so a temporary a killed process left behind can be told
// apart by its name alone.
[[nodiscard]] bool isTemporaryFileName(std::string_view name);

// True when something (a file or a folder) exists at the path.
[[nodiscard]] bool fileExists(const std::filesystem::path& path);

// Removes a file or an empty folder; a missing one is an error (ENOENT), as for the system.
[[nodiscard]] Status removeFile(const std::filesystem::path& path);

} // namespace foundation
