#include "ui/FatalError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ui {

void stopProgram(std::string_view reason) {
    const std::string line = "*** Terminating app due to uncaught exception "
                             "'NSInternalInconsistencyException', reason: '" +
                             std::string(reason) + "'\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

void stopForUnimplementedInitializer(std::string_view initializer, std::string_view className) {
    const std::string line = "Fatal error: Use of unimplemented initializer '" +
                             std::string(initializer) + "' for class '" + std::string(className) +
                             "'\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace ui
