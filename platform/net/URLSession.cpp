/*
 * Sessions hand out data tasks, keep them in a list and send their delegate events through one
 * queue. dataTask() records each task unless the session is invalidated; invalidateAndCancel()
 * empties the list and drops the delegate under the lock, then cancels outside it; deliver() reads
 * the delegate again when the event runs.
 */
#include "net/URLSession.h"

#include "net/URLSessionDataTask.h"

#include <algorithm>

namespace net {

std::shared_ptr<URLSession> URLSession::make(URLSessionConfiguration configuration,
                                             std::shared_ptr<URLSessionDataDelegate> delegate,
                                             std::shared_ptr<dispatch::Queue> delegateQueue) {
    if (!delegateQueue)
        delegateQueue = dispatch::Queue::makeSerial("net.url-session.delegate");
    return std::make_shared<URLSession>(Key{}, std::move(configuration), std::move(delegate),
                                        std::move(delegateQueue));
}

URLSession::URLSession(Key, URLSessionConfiguration configuration,
                       std::shared_ptr<URLSessionDataDelegate> delegate,
                       std::shared_ptr<dispatch::Queue> delegateQueue)
    : configuration_(std::move(configuration)), delegateQueue_(std::move(delegateQueue)),
      delegate_(std::move(delegate)) {}

std::shared_ptr<URLSessionDataDelegate> URLSession::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTask(std::string address) {
    // The task holds the session weakly; on an invalidated session it is made and then discarded.
    auto task = std::make_shared<URLSessionDataTask>(URLSessionDataTask::Key{}, weak_from_this(),
                                                     std::move(address), configuration_);
    std::lock_guard lock(mutex_);
    if (invalidated_)
        return nullptr;
    tasks_.push_back(task);
    return task;
}

void URLSession::invalidateAndCancel() {
    std::vector<std::shared_ptr<URLSessionDataTask>> tasks;
    std::shared_ptr<URLSessionDataDelegate> released;
    {
        std::lock_guard lock(mutex_);
        invalidated_ = true;
        tasks.swap(tasks_);
        released.swap(delegate_);
    }
    // Tasks are cancelled after the lock is released, so a cancel that calls back into the session
    // does not meet a held mutex_.
    for (const auto& task : tasks)
        task->cancel();
    // `released` may be the last hold on the delegate, whose destructor may call back in:
    // it goes here, outside the lock.
}

bool URLSession::isInvalidated() const {
    std::lock_guard lock(mutex_);
    return invalidated_;
}

void URLSession::deliver(std::function<void(URLSession&, URLSessionDataDelegate&)> event) {
    // The event holds the session until it runs, and the delegate is read only then, so an
    // invalidation in between drops the event.
    delegateQueue_->async([self = shared_from_this(), event = std::move(event)] {
        if (auto delegate = self->delegate())
            event(*self, *delegate);
    });
}

void URLSession::forget(const URLSessionDataTask& task) {
    std::lock_guard lock(mutex_);
    // Matches by address, so a task already swapped out by invalidation is simply not found.
    std::erase_if(tasks_, [&](const auto& kept) { return kept.get() == &task; });
}

} // namespace net
