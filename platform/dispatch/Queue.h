#pragma once

#include <functional>
#include <memory>
#include <string>

namespace dispatch {

using Task = std::function<void()>;

enum class QualityOfService { background, utility, defaultQuality, userInitiated, userInteractive };

// A place to run work. The main queue is the run loop of the main thread (see MainLoop.h);
// the global queues are growing thread pools, so tasks that block on I/O never starve others;
// serial queues run one task at a time in order, concurrent queues run tasks in parallel.
// Every queue may be used from any thread. Delayed work follows dispatch::clock().
class Queue : public std::enable_shared_from_this<Queue> {
public:
    virtual ~Queue() = default;

    static Queue& main();
    static Queue& global(QualityOfService quality = QualityOfService::defaultQuality);
    static std::shared_ptr<Queue> makeSerial(std::string label);
    static std::shared_ptr<Queue> makeConcurrent(std::string label);

    virtual void async(Task task) = 0;
    void asyncAfter(double seconds, Task task);
    // Runs the task on this queue and waits for it. Calling it on a serial queue from that
    // queue's own task deadlocks, as it does on the platform; on the main queue from the main
    // thread the task runs at once.
    void sync(Task task);

    [[nodiscard]] virtual const std::string& label() const = 0;
    [[nodiscard]] virtual bool isMain() const { return false; }
    // True while the calling thread runs a task of this queue.
    [[nodiscard]] bool isCurrent() const;
};

// True when the calling thread is the main thread.
bool isMainThread();

} // namespace dispatch
