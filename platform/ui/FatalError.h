#pragma once

#include <string_view>

namespace ui {

// Stops the program as the platform does on a misuse it cannot recover from (an inconsistent
// batch update, dequeuing an unregistered identifier): the reason goes to stderr, then abort.
[[noreturn]] void stopProgram(std::string_view reason);

// Stops the program as the language's fatal error does: "Fatal error: <message>" on stderr,
// then abort.
[[noreturn]] void fatalError(std::string_view message);

// Stops the program as calling an initialiser that a class does not implement does; the class
// is named with its module ("Varnelo.StickerView"), the initialiser as "init(frame:)".
[[noreturn]] void unimplementedInitializer(std::string_view className,
                                           std::string_view initializer);

} // namespace ui
