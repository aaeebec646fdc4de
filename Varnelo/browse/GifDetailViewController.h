#pragma once

#include "Varnelo/service/GifContent.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>

namespace varnelo {

// The detail screen as the grid sees it: a scene of the main storyboard that takes its item
// and its favourite-changed handler from these two properties, set before it is presented.
// It shows nothing yet. Main queue only.
class GifDetailViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    // A screen that is not taken from the storyboard: no item, no handler.
    static std::shared_ptr<GifDetailViewController> make();
    explicit GifDetailViewController(Key) {}

    std::optional<Content> gif;
    // Called on the main queue after every favourite toggle of an item with an id.
    std::function<void()> favoriteButtonHandler;
};

} // namespace varnelo
