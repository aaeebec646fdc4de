#pragma once

// Finding a screen's controls: by the text they show, as a person does, or by the action they
// send.

#include "ui/Button.h"
#include "ui/Control.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

// The buttons showing a title under the root, in the order they are drawn.
inline void collectTitledButtons(const ui::View& root,
                                 std::vector<std::shared_ptr<ui::Button>>& found) {
    for (const auto& child : root.subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(child);
            button && button->currentTitle())
            found.push_back(button);
        collectTitledButtons(*child, found);
    }
}

inline std::vector<std::string> buttonTitles(const ui::View& root) {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    collectTitledButtons(root, buttons);
    std::vector<std::string> titles;
    for (const auto& button : buttons)
        titles.push_back(*button->currentTitle());
    return titles;
}

// Null when no button under the root shows the title.
inline std::shared_ptr<ui::Button> buttonTitled(const ui::View& root, const std::string& title) {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    collectTitledButtons(root, buttons);
    for (const auto& button : buttons)
        if (button->currentTitle() == title)
            return button;
    return nullptr;
}

// The first control under the root that sends the action on touch-up-inside.
inline std::shared_ptr<ui::Control> controlSending(const ui::View& root, const char* action) {
    for (const auto& child : root.subviews()) {
        if (auto control = std::dynamic_pointer_cast<ui::Control>(child)) {
            const auto actions = control->actions(ui::ControlEvent::touchUpInside);
            if (std::find(actions.begin(), actions.end(), action) != actions.end())
                return control;
        }
        if (auto found = controlSending(*child, action))
            return found;
    }
    return nullptr;
}

} // namespace uitest
