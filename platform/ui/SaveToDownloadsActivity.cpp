/*
 * Picks the first byte item among the share items, copies it in prepare, and in perform moves it
 * into a write on a global queue whose result comes back on the main queue.
 */
#include "ui/SaveToDownloadsActivity.h"

#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/DownloadsFolder.h"

#include <utility>

namespace ui {
namespace {

// Returns a pointer into `items`, valid only while they live, which is why prepare copies the
// bytes.
const std::vector<uint8_t>* firstBytes(const std::vector<ActivityItem>& items) {
    for (const auto& item : items) {
        if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&item))
            return bytes;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<SaveToDownloadsActivity> SaveToDownloadsActivity::make() {
    return std::make_shared<SaveToDownloadsActivity>(Key{});
}

bool SaveToDownloadsActivity::canPerform(const std::vector<ActivityItem>& items) const {
    return firstBytes(items) != nullptr;
}

void SaveToDownloadsActivity::prepare(const std::vector<ActivityItem>& items) {
    const auto* bytes = firstBytes(items);
    // With no byte item bytes_ is emptied, so bytes from an earlier prepare are not kept.
    bytes_ = bytes ? *bytes : std::vector<uint8_t>{};
}

void SaveToDownloadsActivity::perform() {
    // Held strongly until it reports, so the sheet always hears the end of the write.
    dispatch::Queue::global().async(
        [self = shared_from_this(), bytes = std::exchange(bytes_, {})]() mutable {
            auto saved = foundation::DownloadsFolder::save(bytes);
            dispatch::Queue::main().async([self = std::move(self), saved = std::move(saved)] {
                if (!saved)
                    foundation::print("Save to Downloads failed: " +
                                      saved.error().localizedDescription());
                // Reports true only when the save succeeded.
                self->activityDidFinish(saved.hasValue());
            });
        });
}

} // namespace ui
