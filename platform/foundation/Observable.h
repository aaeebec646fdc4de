#pragma once

#include "foundation/Observation.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace foundation {

// What an observation reports; a value is present only when its option was asked for.
enum class ObservingOptions : unsigned {
    none = 0,
    newValue = 1u << 0,
    oldValue = 1u << 1,
    // Calls back once at once, from observe(), with the current value as the new one.
    initial = 1u << 2,
};

constexpr ObservingOptions operator|(ObservingOptions a, ObservingOptions b) {
    return static_cast<ObservingOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool contains(ObservingOptions options, ObservingOptions option) {
    return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
}

template <class T> struct ObservedChange {
    std::optional<T> oldValue;
    std::optional<T> newValue;
};

// A value whose changes can be observed, key-value style. Every set() notifies each
// observation synchronously on the setter's thread (also when the value does not change).
// Any member may be called from any thread; see Observation for when a callback stops.
template <class T> class Observable {
public:
    using Callback = std::function<void(const ObservedChange<T>&)>;

    explicit Observable(T value = T{}) : state_(std::make_shared<State>(std::move(value))) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    [[nodiscard]] T value() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }

    void set(T value) {
        std::optional<T> oldValue;
        std::vector<std::shared_ptr<Observer>> observers;
        {
            std::lock_guard lock(state_->mutex);
            oldValue = std::exchange(state_->value, value);
            observers = state_->observers;
        }
        for (const auto& observer : observers) {
            ObservedChange<T> change;
            if (contains(observer->options, ObservingOptions::oldValue))
                change.oldValue = oldValue;
            if (contains(observer->options, ObservingOptions::newValue))
                change.newValue = value;
            observer->gate.run([&] { observer->callback(change); });
        }
    }

    Observation observe(ObservingOptions options, Callback callback) {
        auto observer = std::make_shared<Observer>(options, std::move(callback));
        std::optional<T> current;
        {
            std::lock_guard lock(state_->mutex);
            state_->observers.push_back(observer);
            current = state_->value;
        }
        if (contains(options, ObservingOptions::initial)) {
            ObservedChange<T> change;
            if (contains(options, ObservingOptions::newValue))
                change.newValue = std::move(current);
            observer->gate.run([&] { observer->callback(change); });
        }
        return Observation([weakState = std::weak_ptr<State>(state_), observer] {
            observer->gate.close();
            if (auto state = weakState.lock()) {
                std::lock_guard lock(state->mutex);
                std::erase(state->observers, observer);
            }
        });
    }

private:
    struct Observer {
        Observer(ObservingOptions options, Callback callback)
            : options(options), callback(std::move(callback)) {}
        const ObservingOptions options;
        const Callback callback;
        detail::ObservationGate gate;
    };

    struct State {
        explicit State(T value) : value(std::move(value)) {}
        mutable std::mutex mutex;
        // Guarded by mutex.
        T value;
        std::vector<std::shared_ptr<Observer>> observers;
    };

    // Shared so an observation that outlives the value can still end safely.
    std::shared_ptr<State> state_;
};

} // namespace foundation
