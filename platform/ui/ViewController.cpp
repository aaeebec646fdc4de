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

#include <algorithm>
#include <cassert>

namespace ui {
namespace {

bool hidesPresenter(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::fullScreen ||
           style == ModalPresentationStyle::currentContext;
}

bool isContextStyle(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::currentContext ||
           style == ModalPresentationStyle::overCurrentContext;
}

// The presented view covers the window, or the context controller's view for the context
// styles, above everything there.
std::shared_ptr<View> presentationContainer(const View& hostView, ModalPresentationStyle style) {
    return isContextStyle(style) ? hostView.superview() : std::shared_ptr<View>(hostView.window());
}

graphics::Rect presentedFrame(const View& hostView, const View& container,
                              ModalPresentationStyle style) {
    return isContextStyle(style) ? hostView.frame() : container.bounds();
}

// Styles without a transition of their own (flip, curl) slide like cover vertical.
bool fades(ModalTransitionStyle style) {
    return style == ModalTransitionStyle::crossDissolve;
}

void animateTransition(const std::function<void()>& body) {
    AnimationOptions options;
    options.curve = AnimationCurve::easeOut;
    View::animate(ViewController::transitionDuration, 0, options, body);
}

// Slides the view, in place at `frame`, up from just below the container, or fades it in.
void animateIn(View& view, const graphics::Rect& frame, const View& container,
               ModalTransitionStyle style) {
    if (fades(style)) {
        const double alpha = view.alpha();
        view.setAlpha(0);
        animateTransition([&] { view.setAlpha(alpha); });
        return;
    }
    view.setFrame(frame.offsetBy(0, container.bounds().height()));
    animateTransition([&] { view.setFrame(frame); });
}

// Slides from wherever the view is now (a drag may have moved it) to just below the container.
void animateOut(View& view, const graphics::Rect& frame, const View& container,
                ModalTransitionStyle style) {
    if (fades(style))
        animateTransition([&] { view.setAlpha(0); });
    else
        animateTransition([&] { view.setFrame(frame.offsetBy(0, container.bounds().height())); });
}

} // namespace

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
    auto keepAlive = shared_from_this();
    loadView();
    if (!view_)
        setView(View::make(Screen::main().bounds()));
    viewDidLoad();
}

void ViewController::loadView() {
    if (builder_) {
        auto built = builder_(*this);
        setView(built);
        if (built)
            Nib::awakeTree(*built);
        return;
    }
    if (nibName_.empty())
        return;
    if (auto nib = Nib::named(nibName_)) {
        const auto objects = nib->instantiate(shared_from_this());
        if (!objects.empty())
            setView(objects.front());
    }
}

void ViewController::setView(const std::shared_ptr<View>& view) {
    if (view_)
        view_->viewController_.reset();
    view_ = view;
    if (view_)
        view_->viewController_ = std::static_pointer_cast<ViewController>(shared_from_this());
}

void ViewController::setTitle(std::optional<std::string> title) {
    title_ = title;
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
        if (view_ && child->view_ && child->view_->isDescendant(*view_))
            visible.push_back(child);
    }
    return visible;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto keepAlive = shared_from_this();
    if (isAppearing) {
        if (appearance_ == AppearanceState::appearing || appearance_ == AppearanceState::appeared)
            return;
        loadViewIfNeeded();
        appearance_ = AppearanceState::appearing;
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
    for (const auto& child : children_)
        child->endAppearanceTransition();
}

void ViewController::forwardAppearanceOnWindowChange(bool inWindow) {
    // Only for children that a plain container embeds; containers and presentations start
    // their own transitions before the view moves, so the state is no longer at rest here.
    auto container = parent();
    if (!container)
        return;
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
    dispatch::Queue::main().asyncAfter(animated ? transitionDuration : 0, std::move(finish));
}

// ---- Containment -------------------------------------------------------------------------

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this)
        return;
    auto self = std::static_pointer_cast<ViewController>(shared_from_this());
    if (child->parent() == self)
        return;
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
    didMove(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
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

// ---- Presentation ------------------------------------------------------------------------

std::shared_ptr<ViewController> ViewController::rootOfContainment() {
    auto root = std::static_pointer_cast<ViewController>(shared_from_this());
    while (auto container = root->parent())
        root = container;
    return root;
}

std::shared_ptr<ViewController> ViewController::presentationHost(ModalPresentationStyle style) {
    if (isContextStyle(style)) {
        for (auto candidate = std::static_pointer_cast<ViewController>(shared_from_this());
             candidate; candidate = candidate->parent()) {
            if (candidate->definesPresentationContext)
                return candidate;
        }
    }
    return rootOfContainment();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    for (auto controller = std::static_pointer_cast<const ViewController>(shared_from_this());
         controller; controller = controller->parent()) {
        if (controller->presented_)
            return controller->presented_;
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    for (auto controller = std::static_pointer_cast<const ViewController>(shared_from_this());
         controller; controller = controller->parent()) {
        if (auto presenter = controller->presenting_.lock())
            return presenter;
    }
    return nullptr;
}

void ViewController::hidePresenterView(const std::shared_ptr<ViewController>& presented) {
    auto presenterView = view_;
    auto superview = presenterView ? presenterView->superview() : nullptr;
    if (!superview)
        return;
    const auto& siblings = superview->subviews();
    const auto at = std::find(siblings.begin(), siblings.end(), presenterView);
    presented->presenterSlot_ = {superview, static_cast<size_t>(at - siblings.begin()), true};
    presenterView->removeFromSuperview();
}

void ViewController::restorePresenterView(const std::shared_ptr<ViewController>& presented) {
    auto& slot = presented->presenterSlot_;
    if (!slot.removed)
        return;
    slot.removed = false;
    if (auto superview = slot.superview.lock())
        superview->insertSubview(view(), slot.index);
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             Completion completion) {
    assert(dispatch::isMainThread());
    if (!controller || controller->presentingViewController() || controller->parent())
        return;
    const ModalPresentationStyle style =
        controller->modalPresentationStyle == ModalPresentationStyle::automatic
            ? ModalPresentationStyle::pageSheet
            : controller->modalPresentationStyle;
    auto host = presentationHost(style);
    if (host->presented_) {
        foundation::print("Attempt to present a view controller on a view controller that is "
                          "already presenting one; ignored");
        return;
    }
    host->presented_ = controller;
    controller->presenting_ = host;
    controller->presentedStyle_ = style;

    const bool hides = hidesPresenter(style);
    if (hides)
        host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    auto hostView = host->view();
    auto presentedView = controller->view();
    if (auto container = presentationContainer(*hostView, style)) {
        const auto frame = presentedFrame(*hostView, *container, style);
        presentedView->setFrame(frame);
        container->addSubview(presentedView);
        // Laid out in place first, so a layout that an animation of the screen's own set-up
        // runs does not grow its views from nothing.
        presentedView->layoutIfNeeded();
        if (animated)
            animateIn(*presentedView, frame, *container, controller->modalTransitionStyle);
    }
    endTransition(animated, [host, controller, hides, completion = std::move(completion)] {
        if (hides)
            host->hidePresenterView(controller);
        host->endAppearanceTransition();
        controller->endAppearanceTransition();
        if (completion)
            completion();
    });
}

void ViewController::dismiss(bool animated, Completion completion) {
    assert(dispatch::isMainThread());
    for (auto controller = std::static_pointer_cast<ViewController>(shared_from_this()); controller;
         controller = controller->parent()) {
        if (controller->presented_)
            return controller->dismissPresented(animated, std::move(completion));
    }
    if (auto presenter = presentingViewController())
        presenter->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, Completion completion) {
    auto controller = presented_;
    if (!controller || controller->dismissing_)
        return;
    controller->dismissing_ = true;
    // Whatever the presented controller presents goes with it, without callbacks of its own.
    for (auto above = controller->presented_; above; above = above->presented_) {
        if (above->view_)
            above->view_->removeFromSuperview();
    }
    auto host = std::static_pointer_cast<ViewController>(shared_from_this());
    const bool hides = hidesPresenter(controller->presentedStyle_);
    controller->beginAppearanceTransition(false, animated);
    if (hides) {
        restorePresenterView(controller);
        host->beginAppearanceTransition(true, animated);
    }
    const double alpha = controller->view_ ? controller->view_->alpha() : 1;
    if (animated)
        host->animateDismissal(*controller);
    endTransition(animated, [host, controller, hides, alpha, completion = std::move(completion)] {
        if (controller->view_) {
            controller->view_->removeFromSuperview();
            // A fade leaves the view clear; presenting it again starts from its own alpha.
            controller->view_->setAlpha(alpha);
        }
        controller->presented_.reset();
        controller->presenting_.reset();
        controller->dismissing_ = false;
        if (host->presented_ == controller)
            host->presented_.reset();
        controller->endAppearanceTransition();
        if (hides)
            host->endAppearanceTransition();
        if (completion)
            completion();
    });
}

void ViewController::animateDismissal(ViewController& controller) {
    auto presentedView = controller.view_;
    auto container = presentedView ? presentedView->superview() : nullptr;
    if (!container)
        return;
    animateOut(*presentedView, presentedFrame(*view(), *container, controller.presentedStyle_),
               *container, controller.modalTransitionStyle);
}

void ViewController::show(const std::shared_ptr<ViewController>& controller,
                          const std::shared_ptr<Responder>&) {
    if (auto navigation = navigationController())
        navigation->push(controller, true);
    else if (auto self = std::dynamic_pointer_cast<NavigationController>(shared_from_this()))
        self->push(controller, true);
    else
        present(controller, true);
}

// ---- Segues ------------------------------------------------------------------------------

void ViewController::performSegue(const std::string& identifier,
                                  const std::shared_ptr<Responder>& sender) {
    const SegueDefinition* definition =
        storyboard_ ? storyboard_->segue(storyboardIdentifier_, identifier) : nullptr;
    if (!definition) {
        foundation::print("View controller has no segue with identifier \"" + identifier + "\"");
        return;
    }
    auto destination = storyboard_->instantiateViewController(definition->destination);
    if (!destination)
        return;
    auto segue = StoryboardSegue::make(
        *definition, std::static_pointer_cast<ViewController>(shared_from_this()), destination);
    prepare(*segue, sender);
    segue->perform();
}

} // namespace ui
