#pragma once

#include <string_view>

namespace ui {

// Stops the program as the platform does on a misuse it cannot recover from (an inconsistent
// batch update, dequeuing an unregistered identifier): the reason goes to stderr, then abort.
[[noreturn]] void stopProgram(std::string_view reason);

// Stops the program as the platform does when a class is made through an initialiser it does not
// implement: "Fatal error: Use of unimplemented initializer '<initializer>' for class
// '<className>'" goes to stderr, then abort.
[[noreturn]] void stopForUnimplementedInitializer(std::string_view initializer,
                                                  std::string_view className);

} // namespace ui
