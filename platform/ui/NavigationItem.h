#pragma once

#include "graphics/Image.h"
#include "ui/Responder.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class SearchController;
class ViewController;

// A button of a navigation bar: a title or an image, and a named action sent to its target.
class BarButtonItem {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<BarButtonItem> make(std::optional<std::string> title,
                                               std::weak_ptr<Responder> target, std::string action);
    BarButtonItem(Key, std::optional<std::string> title, std::weak_ptr<Responder> target,
                  std::string action);

    std::optional<std::string> title;
    std::shared_ptr<const graphics::Image> image;
    std::weak_ptr<Responder> target;
    std::string action;
    bool isEnabled = true;

    // Sends the action to the target, if both are still there and the item is enabled.
    void press();
};

// What a controller shows in the navigation bar while it is on top of a navigation stack.
class NavigationItem {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<NavigationItem> make();
    explicit NavigationItem(Key) {}

    std::optional<std::string> title;
    std::optional<std::string> backButtonTitle;
    std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<BarButtonItem>> rightBarButtonItems;
    // The search controller whose bar the navigation bar shows under the title (set by the
    // screen that owns it).
    std::shared_ptr<SearchController> searchController;
    bool hidesSearchBarWhenScrolling = true;
};

// What a controller shows in a tab bar.
struct TabBarItem {
    std::optional<std::string> title;
    std::shared_ptr<const graphics::Image> image;
    std::shared_ptr<const graphics::Image> selectedImage;
    int tag = 0;
};

} // namespace ui
