/*
 * Keeps a stack of child controllers and shows the top one's view under a navigation bar. Push,
 * pop, popToRoot and setViewControllers first change the children, then all go through replaceTop.
 * replaceTop begins the appearance transitions, inserts the incoming view below the bar and
 * rebuilds the bar's items. After the transition ends, or at once when off screen, it detaches
 * leaving views and ends the appearance calls. The bar stays the root view's last subview, so
 * content always goes in below it.
 */
#include "ui/NavigationController.h"

#include "ui/Screen.h"
#include "ui/SearchController.h"
#include "ui/WeakSelf.h"

#include <algorithm>

namespace ui {

std::shared_ptr<NavigationController>
NavigationController::make(const std::shared_ptr<ViewController>& rootViewController) {
    auto navigation = std::make_shared<NavigationController>(Key{});
    // Without a root, the stack starts empty until a push or setViewControllers.
    if (rootViewController)
        navigation->setViewControllers({rootViewController}, false);
    return navigation;
}

void NavigationController::loadView() {
    auto root = View::make(Screen::main().bounds());
    // The bar lives inside this controller, so it may hold on to it plainly.
    bar_->onBackTapped = [this] { popViewController(true); };
    root->addSubview(bar_);
    setView(root);
    if (auto top = topViewController())
        showOnTop(top);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController())
        return presented;
    return topViewController();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::visibleChildren() const {
    if (auto top = topViewController())
        return {top};
    return {};
}

bool NavigationController::isOnScreen() const {
    // Appearing counts, so a push during the controller's own appearance still sends appearance
    // calls.
    return appearanceState() == AppearanceState::appeared ||
           appearanceState() == AppearanceState::appearing;
}

void NavigationController::showOnTop(const std::shared_ptr<ViewController>& controller) {
    auto root = viewIfLoaded();
    if (!root)
        return;
    auto content = controller->view();
    content->setFrame(root->bounds());
    // Inserting at index size - 1 puts the content just below the bar, which loadView added last.
    root->insertSubview(content, root->subviews().size() - 1);
}

void NavigationController::syncBarItems() {
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (const auto& controller : children())
        items.push_back(controller->navigationItem());
    bar_->setItems(std::move(items));
}

void NavigationController::replaceTop(const std::shared_ptr<ViewController>& incoming,
                                      const std::vector<std::shared_ptr<ViewController>>& leaving,
                                      bool animated) {
    const auto outgoing = leaving.empty() ? nullptr : leaving.back();
    // Appearance calls go out only when this controller is on screen and its view exists.
    const bool onScreen = isOnScreen() && isViewLoaded();
    if (onScreen) {
        if (outgoing)
            outgoing->beginAppearanceTransition(false, animated);
        incoming->beginAppearanceTransition(true, animated);
    }
    showOnTop(incoming);
    syncBarItems();
    // A weak self keeps a transition that outlives the controller from touching it; finish then
    // does nothing.
    auto finish = [weak = weakSelf(this), incoming, outgoing, leaving, onScreen] {
        auto self = weak.lock();
        if (!self)
            return;
        for (const auto& gone : leaving) {
            // Views of leaving controllers are detached, except one that is the top again by the
            // time finish runs.
            if (gone != self->topViewController() && gone->isViewLoaded())
                gone->viewIfLoaded()->removeFromSuperview();
        }
        if (onScreen) {
            if (outgoing)
                outgoing->endAppearanceTransition();
            incoming->endAppearanceTransition();
        }
    };
    if (onScreen)
        endTransition(animated, std::move(finish));
    else
        finish();
}

void NavigationController::push(const std::shared_ptr<ViewController>& controller, bool animated) {
    // A controller that already has a parent, including one already in this stack, is refused.
    if (!controller || controller->parent())
        return;
    // Read before addChild, which makes the new controller the top.
    const auto outgoing = topViewController();
    addChild(controller);
    controller->didMove(std::static_pointer_cast<ViewController>(shared_from_this()));
    replaceTop(controller,
               outgoing ? std::vector{outgoing} : std::vector<std::shared_ptr<ViewController>>{},
               animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // The root is never popped, so a one-item stack returns null.
    if (children().size() < 2)
        return nullptr;
    auto popped = topViewController();
    popped->willMove(nullptr);
    popped->removeFromParent();
    // After removeFromParent, topViewController() is already the controller below the popped one.
    replaceTop(topViewController(), {popped}, animated);
    return popped;
}

void NavigationController::popToRootViewController(bool animated) {
    if (children().size() < 2)
        return;
    // For a stack [A, B, C], leaving is [B, C], and C, as the last, gets the disappearance calls.
    std::vector<std::shared_ptr<ViewController>> leaving(children().begin() + 1, children().end());
    for (const auto& controller : leaving) {
        controller->willMove(nullptr);
        controller->removeFromParent();
    }
    replaceTop(topViewController(), leaving, animated);
}

void NavigationController::setViewControllers(
    const std::vector<std::shared_ptr<ViewController>>& controllers, bool animated) {
    // An empty list is ignored, so the stack is never left without a top.
    if (controllers.empty())
        return;
    // This is a copy, since removing children changes children().
    auto previous = children();
    for (const auto& controller : previous) {
        controller->willMove(nullptr);
        controller->removeFromParent();
    }
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    for (const auto& controller : controllers) {
        addChild(controller);
        controller->didMove(self);
    }
    // Controllers kept in the new list are not treated as leaving. For old [A, B] and new [A, C],
    // only B leaves and disappears, while C appears.
    std::erase_if(previous, [&](const auto& controller) {
        return std::find(controllers.begin(), controllers.end(), controller) != controllers.end();
    });
    replaceTop(controllers.back(), previous, animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (animated)
        View::animate(transitionDuration, [&] { bar_->setHidden(hidden); });
    else
        bar_->setHidden(hidden);
}

void NavigationController::viewDidLayoutSubviews() {
    ViewController::viewDidLayoutSubviews();
    auto root = viewIfLoaded();
    // The bar starts below the safe-area top inset, for example below a status bar.
    const double top = root->safeAreaInsets().top;
    const auto topController = topViewController();
    const auto search = topController ? topController->navigationItem()->searchController : nullptr;
    bar_->setSearchBar(search ? search->searchBar() : nullptr);
    // The bar is 44 points tall, plus the search bar's height when the top item has a search
    // controller.
    const double barHeight = NavigationBar::height + (search ? SearchBar::height : 0);
    bar_->setFrame(graphics::Rect::make(0, top, root->bounds().width(), barHeight));
    if (auto controller = topViewController(); controller && controller->isViewLoaded())
        controller->viewIfLoaded()->setFrame(root->bounds());
}

} // namespace ui
