#pragma once

#include "foundation/Url.h"
#include "graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

// What a share sheet shares: a text, an address, bytes (a file's data) or an image.
using ActivityItem = std::variant<std::string, foundation::Url, std::vector<uint8_t>,
                                  std::shared_ptr<const graphics::Image>>;

// Where a share sheet lists an activity: among the actions or among the sharing targets.
enum class ActivityCategory { action = 0, share = 1 };

// One entry of a share sheet. The sheet asks whether it can perform the items, prepares it
// with them when the user picks it, performs it, and closes when the activity reports that it
// finished (activityDidFinish) — an activity that never reports keeps the sheet open.
// Subclasses answer the questions; the defaults describe an activity that does nothing.
class Activity : public std::enable_shared_from_this<Activity> {
public:
    virtual ~Activity() = default;
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    [[nodiscard]] virtual std::optional<std::string> activityType() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<std::string> activityTitle() const { return std::nullopt; }
    [[nodiscard]] virtual std::shared_ptr<const graphics::Image> activityImage() const {
        return nullptr;
    }
    [[nodiscard]] virtual ActivityCategory activityCategory() const {
        return ActivityCategory::action;
    }
    [[nodiscard]] virtual bool canPerform(const std::vector<ActivityItem>& /*items*/) const {
        return false;
    }
    virtual void prepare(const std::vector<ActivityItem>& /*items*/) {}
    // The default reports at once that nothing was done.
    virtual void perform() { activityDidFinish(false); }

    // Called by the activity when its work is over; closes the sheet that performed it.
    void activityDidFinish(bool completed);

protected:
    Activity() = default;

private:
    friend class ActivityViewController;
    std::function<void(bool completed)> onFinish_;
};

} // namespace ui
