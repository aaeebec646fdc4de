#include "foundation/Observation.h"

namespace foundation {

Observation& Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        invalidate();
        end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
}

void Observation::invalidate() {
    // Moved out first: ending may release what the callback holds, possibly this observation.
    if (auto end = std::exchange(end_, nullptr))
        end();
}

} // namespace foundation
