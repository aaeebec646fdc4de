#pragma once

#include "ui/ViewController.h"

#include <memory>

namespace varnelo {

// A plain controller scene of the main storyboard; it adds nothing to the platform's.
class TabbarViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<TabbarViewController> make();
    explicit TabbarViewController(Key) {}
};

} // namespace varnelo
