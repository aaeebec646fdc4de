#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace foundation {

// A registration that lasts while this value lives: releasing it, or invalidate(), ends it.
// Once that returns the callback is not running and never runs again, unless the call came
// from inside the callback itself, which then simply finishes. Move-only.
class [[nodiscard]] Observation {
public:
    Observation() = default;
    explicit Observation(std::function<void()> end) : end_(std::move(end)) {}
    Observation(Observation&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
    Observation& operator=(Observation&& other) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation() { invalidate(); }

    void invalidate();
    [[nodiscard]] bool isValid() const { return static_cast<bool>(end_); }

private:
    std::function<void()> end_;
};

namespace detail {

// Lets callbacks through until closed; closing waits for a callback under way on another
// thread. Calls through one gate never overlap. Reentrant: a callback may close its own gate
// or set off another call through it.
class ObservationGate {
public:
    template <class Callback> void run(Callback&& callback) {
        std::lock_guard lock(mutex_);
        if (!closed_)
            callback();
    }

    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }

private:
    std::recursive_mutex mutex_;
    // Guarded by mutex_.
    bool closed_ = false;
};

} // namespace detail
} // namespace foundation
