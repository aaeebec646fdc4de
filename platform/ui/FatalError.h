#pragma once

#include <string_view>

namespace ui {

// Stops the program as the platform does on a misuse it cannot recover from (an inconsistent
// batch update, dequeuing an unregistered identifier): the reason goes to stderr, then abort.
[[noreturn]] void stopProgram(std::string_view reason);

} // namespace ui
