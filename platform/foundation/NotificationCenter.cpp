/*
 * Keeps one list of shared Registration records under a mutex. Adding assigns each record a rising
 * id. Removing erases the record and marks it removed. post() takes a snapshot of the matching
 * records under the lock, dropping records whose weak observer has expired, and then delivers
 * outside the lock, so observers can call back into the center. The snapshot holds shared_ptrs, so
 * a record removed during a post stays alive, and its removed flag makes delivery skip it.
 */
#include "foundation/NotificationCenter.h"

#include "dispatch/Queue.h"

#include <algorithm>
#include <atomic>

namespace foundation {

struct NotificationCenter::Registration {
    std::uint64_t id = 0;
    std::string name;
    const void* object = nullptr;
    // For a member-function observer: its address (for removal) and its lifetime.
    const void* observer = nullptr;
    std::weak_ptr<const void> observerLifetime;
    std::shared_ptr<dispatch::Queue> queue;
    Block block;
    // Atomic because removal sets it under the mutex while deliver reads it without the lock.
    std::atomic<bool> removed{false};

    // Block registrations have a null observer, so they never count as dead.
    [[nodiscard]] bool isDead() const { return observer && observerLifetime.expired(); }
    [[nodiscard]] bool matches(const Notification& notification) const {
        return (name.empty() || name == notification.name) &&
               (!object || object == notification.object);
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers held by other process-wide objects (the application and its
    // screens) end their observations while static destructors run at exit.
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* object,
                                                          dispatch::Queue* queue, Block block) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::move(name);
    registration->object = object;
    if (queue)
        registration->queue = queue->shared_from_this();
    registration->block = std::move(block);
    std::lock_guard lock(mutex_);
    // Ids are taken under the lock, so each is unique. They start at 1, so a default Token{0}
    // matches no registration.
    registration->id = nextId_++;
    registrations_.push_back(registration);
    return Token{registration->id};
}

void NotificationCenter::addWeakObserver(std::weak_ptr<const void> observer, std::string name,
                                         const void* object, Block block) {
    auto registration = std::make_shared<Registration>();
    registration->name = std::move(name);
    registration->object = object;
    // The address removeObserver(observer, …) compares against.
    registration->observer = observer.lock().get();
    registration->observerLifetime = std::move(observer);
    registration->block = std::move(block);
    std::lock_guard lock(mutex_);
    registration->id = nextId_++;
    registrations_.push_back(registration);
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const auto& registration) {
        if (registration->id != token.id)
            return false;
        // Set before erasing so a snapshot already taken by a post on another thread skips this
        // record.
        registration->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name,
                                        const void* object) {
    // Block registrations store a null observer, so without this early return a null argument
    // would remove all of them.
    if (!observer)
        return;
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const auto& registration) {
        if (registration->observer != observer || (!name.empty() && registration->name != name) ||
            (object && registration->object != object))
            return false;
        registration->removed = true;
        return true;
    });
}

void NotificationCenter::post(std::string name, const void* object, UserInfo userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // matching() returns a copy, so delivery runs without mutex_ held and observers may add,
    // remove or post.
    for (const auto& registration : matching(notification))
        deliver(*registration, notification);
}

std::vector<std::shared_ptr<NotificationCenter::Registration>>
NotificationCenter::matching(const Notification& notification) {
    std::lock_guard lock(mutex_);
    // Expired member-function observers are pruned lazily here, on each post.
    std::erase_if(registrations_, [](const auto& registration) {
        if (!registration->isDead())
            return false;
        registration->removed = true;
        return true;
    });
    std::vector<std::shared_ptr<Registration>> found;
    for (const auto& registration : registrations_)
        if (registration->matches(notification))
            found.push_back(registration);
    return found;
}

void NotificationCenter::deliver(const Registration& registration,
                                 const Notification& notification) {
    // Captures by reference; this works only because sync waits for run to finish.
    auto run = [&] {
        // An observer removed by an earlier one, or meanwhile by another thread, is skipped.
        if (!registration.removed)
            registration.block(notification);
    };
    dispatch::Queue* queue = registration.queue.get();
    // Runs inline when already on the target queue, or on the main thread for the main queue; a
    // sync onto the current queue would otherwise wait on itself.
    const bool runsHere =
        !queue || queue->isCurrent() || (queue->isMain() && dispatch::isMainThread());
    if (runsHere)
        run();
    else
        queue->sync(run);
}

} // namespace foundation
