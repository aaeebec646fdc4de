/*
 * Routes every printed line through one process-wide mutex, either to stdout or to each registered
 * capture; captures add and remove themselves under that same mutex.
 */
#include "foundation/Console.h"

#include <algorithm>
#include <cstdio>

namespace foundation {
namespace {

std::mutex& consoleMutex() {
    static std::mutex mutex;
    return mutex;
}

// Guarded by consoleMutex().
std::vector<Console::Capture*>& activeCaptures() {
    static std::vector<Console::Capture*> captures;
    return captures;
}

} // namespace

void print(std::string_view line) {
    Console::print(line);
}

void Console::print(std::string_view line) {
    std::lock_guard lock(consoleMutex());
    auto& captures = activeCaptures();
    if (!captures.empty()) {
        // Appending under the console mutex means a Capture's destructor, which needs that mutex
        // too, cannot finish while an append to it is in progress.
        for (Capture* capture : captures)
            capture->append(line);
        return;
    }
    std::string whole(line);
    // Captured lines are stored without this newline; only stdout gets it, in the same fwrite as
    // the line.
    whole.push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stdout);
    std::fflush(stdout);
}

Console::Capture::Capture() {
    std::lock_guard lock(consoleMutex());
    activeCaptures().push_back(this);
}

Console::Capture::~Capture() {
    std::lock_guard lock(consoleMutex());
    auto& captures = activeCaptures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<std::string> Console::Capture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void Console::Capture::append(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

} // namespace foundation
