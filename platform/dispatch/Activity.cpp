#include "dispatch/Activity.h"

#include <cassert>
#include <map>
#include <mutex>

namespace dispatch::activity {
namespace {

class Registry {
public:
    static Registry& shared() {
        static auto* registry = new Registry; // leaked: sources may outlive static destructors
        return *registry;
    }

    void add(const Source& source, std::string name) {
        std::lock_guard lock(mutex_);
        sources_.emplace(&source, std::move(name));
    }

    void remove(const Source& source) {
        std::lock_guard lock(mutex_);
        sources_.erase(&source);
    }

    // Held under the lock, so a source cannot be removed and destroyed while it is asked.
    std::string describeBusy() const {
        std::lock_guard lock(mutex_);
        std::string described;
        for (const auto& [source, name] : sources_) {
            const std::string busy = source->busy();
            if (busy.empty())
                continue;
            if (!described.empty())
                described += "; ";
            described += name + ": " + busy;
        }
        return described;
    }

    std::atomic<unsigned long long> changes{0};

private:
    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::map<const Source*, std::string> sources_;
};

} // namespace

void add(const Source& source, std::string name) {
    Registry::shared().add(source, std::move(name));
}

void remove(const Source& source) {
    Registry::shared().remove(source);
}

void noteStarted() {
    Registry::shared().changes.fetch_add(1);
}

unsigned long long changes() {
    return Registry::shared().changes.load();
}

std::string describeBusy() {
    return Registry::shared().describeBusy();
}

Counter::Counter(std::string name) {
    add(*this, std::move(name));
}

Counter::~Counter() {
    remove(*this);
}

void Counter::queue() {
    queued_.fetch_add(1);
    noteStarted();
}

void Counter::start() {
    // Running first, so the work never looks gone between the two counts.
    running_.fetch_add(1);
    noteStarted();
    queued_.fetch_sub(1);
}

void Counter::startUnqueued() {
    running_.fetch_add(1);
    noteStarted();
}

void Counter::finish() {
    [[maybe_unused]] const int before = running_.fetch_sub(1);
    assert(before > 0 && "activity::Counter::finish() without a start");
}

std::string Counter::busy() const {
    // Queued first: start() counts running before it stops counting queued.
    const int queued = queued_.load();
    const int running = running_.load();
    std::string busy = running > 0 ? std::to_string(running) + " running" : std::string();
    if (queued > 0)
        busy += (busy.empty() ? "" : ", ") + std::to_string(queued) + " queued";
    return busy;
}

} // namespace dispatch::activity
