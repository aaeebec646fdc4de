/*
 * Runs a controller's root view, its responder link, its appearance states, its child controllers
 * and its storyboard segues. The root view is made lazily on first access: from the builder, else
 * the nib, else a plain screen-sized view, and viewDidLoad follows. setView keeps the view's back
 * link to its controller in step with view_. Appearance moves through four states:
 * beginAppearanceTransition enters appearing or disappearing and fires the will-callback, and
 * endAppearanceTransition settles the state and fires the did-callback, each passing on to
 * children. Children are owned through children_, while parent_ is a weak back link.
 */
#include "ui/ViewController.h"

#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "ui/NavigationController.h"
#include "ui/Nib.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "ui/StoryboardSegue.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

namespace ui {

// Key is private, so outside code cannot call the public constructor, yet make_shared can; every
// controller is thus owned by a shared_ptr, which shared_from_this below needs.
std::shared_ptr<ViewController> ViewController::make(ViewBuilder builder) {
    return std::make_shared<ViewController>(Key{}, std::move(builder));
}

ViewController::ViewController(ViewBuilder builder) : builder_(std::move(builder)) {}

std::shared_ptr<View> ViewController::view() {
    loadViewIfNeeded();
    return view_;
}

void ViewController::loadViewIfNeeded() {
    if (view_)
        return;
    // Holds the controller alive while loadView and viewDidLoad run subclass code that might drop
    // the last outside owner.
    auto keepAlive = shared_from_this();
    loadView();
    // Covers every way loadView can leave no view (no builder and no nib name, a missing or empty
    // nib, a builder returning null), so view() never returns null once loaded.
    if (!view_)
        setView(View::make(Screen::main().bounds()));
    viewDidLoad();
}

void ViewController::loadView() {
    if (builder_) {
        // A builder wins over a nib name: once a builder is set, the nib is not consulted even if
        // the builder returns null.
        auto built = builder_(*this);
        setView(built);
        if (built)
            Nib::awakeTree(*built);
        return;
    }
    if (nibName_.empty())
        return;
    if (auto nib = Nib::named(nibName_)) {
        // The controller is the nib's owner; only the first top-level object becomes the root
        // view.
        const auto objects = nib->instantiate(shared_from_this());
        if (!objects.empty())
            setView(objects.front());
    }
}

void ViewController::setView(const std::shared_ptr<View>& view) {
    // Clears the old view's back link first, so a replaced view no longer reports this controller.
    if (view_)
        view_->viewController_.reset();
    view_ = view;
    if (view_)
        view_->viewController_ = std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::setTitle(std::optional<std::string> title) {
    title_ = title;
    // title_ takes a copy before the move, so both the controller and its navigation item end up
    // holding the title.
    navigationItem_->title = std::move(title);
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_) {
        if (auto superview = view_->superview()) {
            // A root or presented controller's view sits straight in the window.
            if (auto window = std::dynamic_pointer_cast<Window>(superview))
                return window;
            return superview;
        }
    }
    if (auto parent = parent_.lock())
        return parent;
    return presenting_.lock();
}

// ---- Appearance --------------------------------------------------------------------------

std::vector<std::shared_ptr<ViewController>> ViewController::visibleChildren() const {
    std::vector<std::shared_ptr<ViewController>> visible;
    for (const auto& child : children_) {
        // A child counts only when both views are loaded and the child's view sits inside this
        // one; a loaded child view kept outside this view gets no appearance callbacks.
        if (view_ && child->view_ && child->view_->isDescendant(*view_))
            visible.push_back(child);
    }
    return visible;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto keepAlive = shared_from_this();
    if (isAppearing) {
        // Returns before recursing, so children are not told twice either.
        if (appearance_ == AppearanceState::appearing || appearance_ == AppearanceState::appeared)
            return;
        // Loading first guarantees viewDidLoad runs before viewWillAppear.
        loadViewIfNeeded();
        appearance_ = AppearanceState::appearing;
        // Kept for the did-callback, since endAppearanceTransition takes no flag.
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::disappearing ||
            appearance_ == AppearanceState::disappeared)
            return;
        appearance_ = AppearanceState::disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (const auto& child : visibleChildren())
        child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keepAlive = shared_from_this();
    if (appearance_ == AppearanceState::appearing) {
        appearance_ = AppearanceState::appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == AppearanceState::disappearing) {
        appearance_ = AppearanceState::disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    // Reaches every child, not only visible ones; a child that never began a transition hits the
    // early return, so it gets no did-callback.
    for (const auto& child : children_)
        child->endAppearanceTransition();
}

void ViewController::forwardAppearanceOnWindowChange(bool inWindow) {
    // Only for children that a plain container embeds; containers and presentations start
    // their own transitions before the view moves, so the state is no longer at rest here.
    auto container = parent();
    if (!container)
        return;
    // Appears only under a container that has already appeared, and runs will and did together,
    // unanimated, within the same call.
    if (inWindow && appearance_ == AppearanceState::disappeared &&
        container->appearance_ == AppearanceState::appeared) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!inWindow && appearance_ == AppearanceState::appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

void ViewController::endTransition(bool animated, std::function<void()> finish) {
    // Even when unanimated, the zero delay still posts `finish` to the main queue, so it never
    // runs inside the caller.
    dispatch::Queue::main().asyncAfter(animated ? transitionDuration : 0, std::move(finish));
}

// ---- Containment -------------------------------------------------------------------------

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this)
        return;
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    // Adding an existing child again does nothing and calls no willMove.
    if (child->parent() == self)
        return;
    // Reparenting first detaches from the old parent, which calls didMove(null) there, before
    // willMove(self) for the new one.
    child->removeFromParent();
    child->willMove(self);
    children_.push_back(child);
    child->parent_ = self;
}

void ViewController::removeFromParent() {
    auto container = parent();
    if (!container)
        return;
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    std::erase(container->children_, self);
    parent_.reset();
    // Runs after the links are cleared, so an override already sees no parent.
    didMove(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller never finds itself here.
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(ancestor))
            return navigation;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(ancestor))
            return tabs;
    }
    return nullptr;
}

// ---- Segues ------------------------------------------------------------------------------

void ViewController::performSegue(const std::string& identifier,
                                  const std::shared_ptr<Responder>& sender) {
    // The lookup is keyed by this scene's storyboard identifier; a controller not made from a
    // storyboard finds no segue.
    const SegueDefinition* definition =
        storyboard_ ? storyboard_->segue(storyboardIdentifier_, identifier) : nullptr;
    if (!definition) {
        foundation::print("View controller has no segue with identifier \"" + identifier + "\"");
        return;
    }
    auto destination = storyboard_->instantiateViewController(definition->destination);
    // Unlike an unknown identifier, a failed instantiation returns without a console line.
    if (!destination)
        return;
    auto segue = StoryboardSegue::make(
        *definition, std::static_pointer_cast<ViewController>(shared_from_this()), destination);
    // prepare runs before perform, so the destination can be configured before it is shown.
    prepare(*segue, sender);
    segue->perform();
}

} // namespace ui
