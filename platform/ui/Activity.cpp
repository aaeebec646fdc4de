#include "ui/Activity.h"

#include <utility>

namespace ui {

void Activity::activityDidFinish(bool completed) {
    // Moved out first: finishing closes the sheet, which may let go of this activity.
    auto finish = std::exchange(onFinish_, {});
    if (finish)
        finish(completed);
}

} // namespace ui
