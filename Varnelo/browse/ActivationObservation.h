#pragma once

#include "foundation/NotificationCenter.h"

#include <functional>
#include <optional>

namespace varnelo {

// A grid screen's watch on the application becoming active, kept to one registration however
// often the screen appears; it ends with stop() or with the owner. Main queue only.
class ActivationObservation {
public:
    ActivationObservation() = default;
    ActivationObservation(const ActivationObservation&) = delete;
    ActivationObservation& operator=(const ActivationObservation&) = delete;
    ~ActivationObservation() { stop(); }

    // Calls onActive on each activation from now on; nothing while already watching.
    void start(std::function<void()> onActive);
    void stop();

private:
    std::optional<foundation::NotificationCenter::Token> token_;
};

} // namespace varnelo
