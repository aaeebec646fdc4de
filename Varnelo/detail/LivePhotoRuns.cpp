#include "Varnelo/detail/LivePhotoRuns.h"

#include <utility>

namespace varnelo {

LivePhotoRuns& LivePhotoRuns::shared() {
    // Never destroyed: runs may still end on the photo library's queue at exit.
    static auto* runs = new LivePhotoRuns;
    return *runs;
}

void LivePhotoRuns::begin(Run run) {
    auto& runs = shared();
    {
        std::lock_guard lock(runs.mutex_);
        if (runs.running_) {
            runs.waiting_.push_back(std::move(run));
            return;
        }
        runs.running_ = true;
    }
    run();
}

void LivePhotoRuns::end() {
    auto& runs = shared();
    Run next;
    {
        std::lock_guard lock(runs.mutex_);
        if (runs.waiting_.empty()) {
            runs.running_ = false;
            return;
        }
        next = std::move(runs.waiting_.front());
        runs.waiting_.pop_front();
    }
    next();
}

} // namespace varnelo
