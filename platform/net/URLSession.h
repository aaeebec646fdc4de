#pragma once

#include "dispatch/Queue.h"
#include "net/URLSessionConfiguration.h"
#include "net/URLSessionDataDelegate.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

class URLSessionDataTask;

// Makes data tasks that stream a GET's body to a delegate, chunk by chunk, on the session's
// delegate queue (a serial queue; the session makes its own when given none). Only http and
// https are fetched, also across redirects; any other address fails its task with a transport
// error. Nothing here ever logs an address.
//
// The session holds its delegate strongly until it is invalidated, as the phone's does, so a
// delegate that keeps its session must invalidate it to be released. Running tasks are kept
// by the session. Every member may be called from any thread.
class URLSession : public std::enable_shared_from_this<URLSession> {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<URLSession> make(URLSessionConfiguration configuration,
                                            std::shared_ptr<URLSessionDataDelegate> delegate,
                                            std::shared_ptr<dispatch::Queue> delegateQueue = {});
    URLSession(Key, URLSessionConfiguration configuration,
               std::shared_ptr<URLSessionDataDelegate> delegate,
               std::shared_ptr<dispatch::Queue> delegateQueue);

    [[nodiscard]] const URLSessionConfiguration& configuration() const { return configuration_; }
    [[nodiscard]] dispatch::Queue& delegateQueue() const { return *delegateQueue_; }
    // Null once the session is invalidated.
    [[nodiscard]] std::shared_ptr<URLSessionDataDelegate> delegate() const;

    // A suspended task for a GET of the address; resume() starts it. Null once invalidated.
    [[nodiscard]] std::shared_ptr<URLSessionDataTask> dataTask(std::string address);

    // Cancels every task and releases the delegate, which hears nothing further (an event
    // already running on the delegate queue runs to its end). No task can be made afterwards.
    void invalidateAndCancel();
    [[nodiscard]] bool isInvalidated() const;

private:
    friend class URLSessionDataTask;

    // Runs the event on the delegate queue, unless the session is invalidated by then.
    void deliver(std::function<void(URLSession&, URLSessionDataDelegate&)> event);
    void forget(const URLSessionDataTask& task);

    const URLSessionConfiguration configuration_;
    const std::shared_ptr<dispatch::Queue> delegateQueue_;

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::shared_ptr<URLSessionDataDelegate> delegate_;
    std::vector<std::shared_ptr<URLSessionDataTask>> tasks_;
    bool invalidated_ = false;
};

} // namespace net
