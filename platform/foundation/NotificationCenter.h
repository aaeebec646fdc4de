#pragma once

#include "foundation/Notification.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dispatch {
class Queue;
}

namespace foundation {

// Delivers posted notifications to the observers registered for their name and sender.
//
// An observer is either a block (kept until it is removed by its token) or an object with a
// member function (held weakly: once the object is gone it is never called and is dropped).
// An empty name or a null object in a registration matches every name or every sender.
//
// post() is synchronous: it returns once every matching observer has run. An observer runs on
// the posting thread, or, when it was registered with a queue, on that queue (at once when the
// poster already runs on it, otherwise posting waits for it there, so never post from the main
// thread to an observer of another queue that waits on the main queue). Every member may be
// called from any thread, also from inside an observer. After a removal returns, the observer
// is not called again, except by a delivery already running on another thread.
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    // Identifies a block registration for removeObserver.
    struct Token {
        std::uint64_t id = 0;
        bool operator==(const Token&) const = default;
    };

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The block runs on the queue when one is given, else on the posting thread.
    [[nodiscard]] Token addObserver(std::string name, const void* object, dispatch::Queue* queue,
                                    Block block);

    // The object is held weakly; the member function runs on the posting thread.
    template <class Observer>
    void addObserver(const std::shared_ptr<Observer>& observer,
                     void (Observer::*selector)(const Notification&), std::string name,
                     const void* object = nullptr) {
        addWeakObserver(
            observer, std::move(name), object,
            [weak = std::weak_ptr<Observer>(observer), selector](const Notification& note) {
                if (auto strong = weak.lock())
                    ((*strong).*selector)(note);
            });
    }

    void removeObserver(Token token);
    // Removes the object's registrations for the name (every name when empty) and sender
    // (every sender when null).
    void removeObserver(const void* observer, const std::string& name = {},
                        const void* object = nullptr);

    void post(std::string name, const void* object = nullptr, UserInfo userInfo = {});
    void post(const Notification& notification);

private:
    struct Registration;

    void addWeakObserver(std::weak_ptr<const void> observer, std::string name, const void* object,
                         Block block);
    std::vector<std::shared_ptr<Registration>> matching(const Notification& notification);
    static void deliver(const Registration& registration, const Notification& notification);

    std::mutex mutex_;
    // Guarded by mutex_.
    std::vector<std::shared_ptr<Registration>> registrations_;
    std::uint64_t nextId_ = 1;
};

} // namespace foundation
