#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varnelo {

// Makes a file name from an outside text (an item id, an address's last component): every byte
// is kept but "/", NUL and "%", which are percent-escaped, so the name stays one path component
// and texts that differ only by those bytes get different names.
[[nodiscard]] std::string escapedForFileName(const std::string& text);

// The file called `name` directly inside `folder`; none when the name is empty, "." or "..", or
// would lead anywhere else.
[[nodiscard]] std::optional<std::filesystem::path>
fileDirectlyIn(const std::filesystem::path& folder, const std::string& name);

} // namespace varnelo
