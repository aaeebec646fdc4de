/*
 * One process-wide Timeouts value, read and replaced under a mutex so each caller gets a whole
 * copy.
 */
#include "net/Timeouts.h"

#include <mutex>

namespace net {
namespace {

std::mutex mutex;
// Guarded by mutex.
Timeouts current;

} // namespace

Timeouts defaultTimeouts() {
    std::lock_guard lock(mutex);
    return current;
}

void setDefaultTimeouts(Timeouts timeouts) {
    std::lock_guard lock(mutex);
    current = timeouts;
}

} // namespace net
