/*
 * Hosts child controllers as tabs, showing only the selected child's view, filling a root view
 * sized to the main screen, beneath the tab bar. loadView wires bar taps to setSelectedIndex;
 * setViewControllers replaces every child and resets the selection to 0; setSelectedIndex swaps
 * one child's view for another's. While this controller has appeared, both changes are bracketed
 * by begin and end appearance transitions, so the children get matching callbacks.
 * viewDidLayoutSubviews keeps the bar pinned to the bottom, grown by the safe-area inset.
 */
#include "ui/TabBarController.h"

#include "ui/Screen.h"
#include "ui/WeakSelf.h"

namespace ui {

std::shared_ptr<TabBarController> TabBarController::make() {
    return std::make_shared<TabBarController>(Key{});
}

void TabBarController::loadView() {
    auto root = View::make(Screen::main().bounds());
    root->addSubview(tabBar_);
    // The controller owns the tab bar, which stores this callback, so it captures the controller
    // weakly to avoid a reference cycle.
    tabBar_->onSelect = [weak = weakSelf(this)](int index) {
        if (auto self = weak.lock())
            self->setSelectedIndex(index);
    };
    setView(root);
    // Children set before the view loaded are shown now; showSelected does nothing while there is
    // no view.
    showSelected();
}

void TabBarController::setViewControllers(
    const std::vector<std::shared_ptr<ViewController>>& controllers) {
    // Appearance transitions are sent only when the controller has fully appeared.
    const bool onScreen = appearanceState() == AppearanceState::appeared;
    auto previous = selectedViewController();
    if (onScreen && previous)
        previous->beginAppearanceTransition(false, false);
    // Iterates over a copy, since removeFromParent changes children().
    for (const auto& controller : std::vector(children())) {
        controller->willMove(nullptr);
        if (controller->isViewLoaded())
            controller->viewIfLoaded()->removeFromSuperview();
        controller->removeFromParent();
    }
    if (onScreen && previous)
        previous->endAppearanceTransition();
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    tabBar_->items.clear();
    for (const auto& controller : controllers) {
        addChild(controller);
        // Each new child is told its parent after addChild, mirroring willMove(nullptr) before
        // removal above.
        controller->didMove(self);
        // The item is copied into the bar now, so later changes to a child's tabBarItem do not
        // reach it.
        tabBar_->items.push_back(controller->tabBarItem);
    }
    // With an empty list index 0 selects nothing, and selectedViewController returns null.
    selectedIndex_ = 0;
    tabBar_->selectedIndex = 0;
    auto selected = selectedViewController();
    if (onScreen && selected)
        selected->beginAppearanceTransition(true, false);
    showSelected();
    if (onScreen && selected)
        selected->endAppearanceTransition();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(children().size()))
        return nullptr;
    return children()[static_cast<size_t>(selectedIndex_)];
}

std::vector<std::shared_ptr<ViewController>> TabBarController::visibleChildren() const {
    if (auto selected = selectedViewController())
        return {selected};
    return {};
}

void TabBarController::setSelectedIndex(int index) {
    // Out-of-range and repeated indices are ignored, so tapping the current tab sends no
    // appearance calls.
    if (index < 0 || index >= static_cast<int>(children().size()) || index == selectedIndex_)
        return;
    const bool onScreen = appearanceState() == AppearanceState::appeared;
    auto outgoing = selectedViewController();
    selectedIndex_ = index;
    tabBar_->selectedIndex = index;
    auto incoming = selectedViewController();
    if (onScreen) {
        // Both begins come before the view swap and both ends after it, so each child sees will
        // and did around the change.
        outgoing->beginAppearanceTransition(false, false);
        incoming->beginAppearanceTransition(true, false);
    }
    // The outgoing view is removed first, leaving only the incoming one under the tab bar.
    if (outgoing->isViewLoaded())
        outgoing->viewIfLoaded()->removeFromSuperview();
    showSelected();
    if (onScreen) {
        outgoing->endAppearanceTransition();
        incoming->endAppearanceTransition();
    }
}

void TabBarController::showSelected() {
    auto root = viewIfLoaded();
    auto selected = selectedViewController();
    if (!root || !selected)
        return;
    auto content = selected->view();
    content->setFrame(root->bounds());
    // Inserted at index 0 so it lies below the tab bar, which loadView added on top.
    root->insertSubview(content, 0);
}

void TabBarController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto root = viewIfLoaded();
    const double bottom = root->safeAreaInsets().bottom;
    const auto bounds = root->bounds();
    // Bounds height 800 with a 34 bottom inset puts the bar at y = 800 - 49 - 34 = 717 with height
    // 83.
    tabBar_->setFrame(graphics::Rect::make(0, bounds.height() - TabBar::height - bottom,
                                           bounds.width(), TabBar::height + bottom));
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded())
        selected->viewIfLoaded()->setFrame(bounds);
}

} // namespace ui
