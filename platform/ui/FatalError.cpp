/*
 * Each kind of fatal stop formats one line for stderr and then ends the process through a single
 * path that never returns.
 */
#include "ui/FatalError.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ui {

namespace {

[[noreturn]] void printAndAbort(const std::string& line) {
    // The flush comes before abort because abort does not flush stdio buffers, and the line would
    // otherwise be lost.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace

void stopProgram(std::string_view reason) {
    printAndAbort("*** Terminating app due to uncaught exception "
                  "'NSInternalInconsistencyException', reason: '" +
                  std::string(reason) + "'\n");
}

void fatalError(std::string_view message) {
    printAndAbort("Fatal error: " + std::string(message) + "\n");
}

void unimplementedInitializer(std::string_view className, std::string_view initializer) {
    fatalError("Use of unimplemented initializer '" + std::string(initializer) + "' for class '" +
               std::string(className) + "'");
}

} // namespace ui
