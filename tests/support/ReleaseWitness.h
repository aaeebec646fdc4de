#pragma once

#include <atomic>
#include <memory>

namespace testsupport {

// Stands in, inside a closure, for a screen the closure holds: every live copy records whether
// it died on the main thread, so a test can show that no copy of the closure was released on
// another queue, whatever the order the queues ran in. Copies share one record; a moved-from
// copy holds nothing and records nothing.
class ReleaseWitness {
public:
    ReleaseWitness();
    ReleaseWitness(const ReleaseWitness& other);
    ReleaseWitness(ReleaseWitness&& other) noexcept;
    ReleaseWitness& operator=(const ReleaseWitness&) = delete;
    ReleaseWitness& operator=(ReleaseWitness&&) = delete;
    ~ReleaseWitness();

    // Live copies released so far: in all, and those off the main thread.
    [[nodiscard]] int releases() const;
    [[nodiscard]] int releasesOffMain() const;

private:
    struct Record {
        std::atomic<int> releases{0};
        std::atomic<int> releasesOffMain{0};
    };
    std::shared_ptr<Record> record_;
};

} // namespace testsupport
