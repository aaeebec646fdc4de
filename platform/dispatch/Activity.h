#pragma once

#include <atomic>
#include <string>

namespace dispatch::activity {

// A process-wide registry of everything that may have work in flight: queues, delayed work, HTTP
// transfers. Tests use it to wait until background work has settled (see
// mainloop::runUntilSettled) instead of sleeping. Every function is safe from any thread.
//
// Work that moves from one stage to the next (a pool task posting to a serial queue that posts
// to main) is counted by the next stage before the previous one lets go, so a reader never sees
// a gap; and every start bumps a change count, so a reader that raced a move can tell.

// Something that can be busy. busy() may run on any thread at any time while registered; it
// returns what is in flight ("2 running, 1 queued"), or "" when idle.
class Source {
public:
    virtual ~Source() = default;
    [[nodiscard]] virtual std::string busy() const = 0;
};

// A source stays registered until removed; remove it before it is destroyed.
void add(const Source& source, std::string name);
void remove(const Source& source);

// Bumped whenever work enters any stage.
void noteStarted();
[[nodiscard]] unsigned long long changes();

// What every busy source has in flight, "name: what; name: what", or "" when all are idle.
[[nodiscard]] std::string describeBusy();

// The usual source: work queued and work running under one name, registered for its lifetime.
class Counter final : public Source {
public:
    explicit Counter(std::string name);
    ~Counter() override;
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    // Work waiting for a thread.
    void queue();
    // Queued work now running.
    void start();
    // Work that runs at once, without waiting.
    void startUnqueued();
    // Running work done; call it only after the work handed on whatever it produced.
    void finish();

    [[nodiscard]] std::string busy() const override;

private:
    std::atomic<int> queued_{0};
    std::atomic<int> running_{0};
};

} // namespace dispatch::activity
