#pragma once

#include "ui/Storyboard.h"

namespace ui {

// One performance of a segue: what prepare() sees. The destination is made but its view is
// not loaded yet, so prepare can hand it its data.
class StoryboardSegue {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<StoryboardSegue> make(SegueDefinition definition,
                                                 std::shared_ptr<ViewController> source,
                                                 std::shared_ptr<ViewController> destination);
    StoryboardSegue(Key, SegueDefinition definition, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination);

    [[nodiscard]] const std::string& identifier() const { return definition_.identifier; }
    [[nodiscard]] const std::shared_ptr<ViewController>& source() const { return source_; }
    [[nodiscard]] const std::shared_ptr<ViewController>& destination() const {
        return destination_;
    }
    [[nodiscard]] SegueKind kind() const { return definition_.kind; }

    // Shows the destination as the kind says.
    void perform();

private:
    SegueDefinition definition_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
};

} // namespace ui
