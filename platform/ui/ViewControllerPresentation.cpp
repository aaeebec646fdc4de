/*
 * Carries out modal presentation and dismissal for ViewController. present picks a host (the root
 * of the containment chain, or for context styles the nearest ancestor that defines a presentation
 * context), links host and presented controller, begins both appearance transitions, places the
 * presented view over a window or context container and optionally animates it in; when the
 * transition ends it removes the presenter's view for hiding styles and ends the transitions.
 * dismiss finds the presentation to undo and dismissPresented reverses these steps.
 * hidePresenterView records where the presenter's view sat in a slot on the presented controller,
 * and restorePresenterView puts it back there.
 */
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <algorithm>
#include <cassert>

namespace ui {
namespace {

bool hidesPresenter(ModalPresentationStyle style) {
    // Only these two styles take the presenter's view away; overFullScreen, overCurrentContext,
    // sheets and the rest keep it in place.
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
    // Null when the host view has no superview or window; present then adds no view at all.
    return isContextStyle(style) ? hostView.superview() : std::shared_ptr<View>(hostView.window());
}

graphics::Rect presentedFrame(const View& hostView, const View& container,
                              ModalPresentationStyle style) {
    // A context style covers only the host controller's view: a host frame of (0, 100, 320, 400)
    // gives the presented view that same frame in the same superview, while other styles fill the
    // container's bounds.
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
        // Fades back to the view's own alpha rather than to 1: a view at 0.8 starts at 0 and
        // animates to 0.8.
        const double alpha = view.alpha();
        view.setAlpha(0);
        animateTransition([&] { view.setAlpha(alpha); });
        return;
    }
    // With a container 800 high and a frame at y 0, the view starts at y 800, just below the
    // bottom edge, and slides up to 0.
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

std::shared_ptr<ViewController> ViewController::rootOfContainment() {
    auto root = std::static_pointer_cast<ViewController>(shared_from_this());
    // Follows parent links to the topmost controller, or returns this one when it has no parent.
    while (auto container = root->parent())
        root = container;
    return root;
}

std::shared_ptr<ViewController> ViewController::presentationHost(ModalPresentationStyle style) {
    if (isContextStyle(style)) {
        // Checks this controller first, then each ancestor; when none defines a context, a context
        // style falls back to the root, as full screen does.
        for (auto candidate = std::static_pointer_cast<ViewController>(shared_from_this());
             candidate; candidate = candidate->parent()) {
            if (candidate->definesPresentationContext)
                return candidate;
        }
    }
    return rootOfContainment();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // A child inside a presenting container reports the container's presentation as its own.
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
    // The sibling index restores the presenter's stacking order later; removed marks that
    // restorePresenterView has work to do.
    presented->presenterSlot_ = {superview, static_cast<size_t>(at - siblings.begin()), true};
    presenterView->removeFromSuperview();
}

void ViewController::restorePresenterView(const std::shared_ptr<ViewController>& presented) {
    auto& slot = presented->presenterSlot_;
    // Nothing was removed when the style keeps the presenter, its view had no superview, or
    // dismissal began before the presentation's end ran.
    if (!slot.removed)
        return;
    // The flag is cleared even if the old superview is gone, in which case the view is not
    // reinserted.
    slot.removed = false;
    if (auto superview = slot.superview.lock())
        superview->insertSubview(view(), slot.index);
}

void ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             Completion completion) {
    assert(dispatch::isMainThread());
    // Refuses a null controller, one already shown by some presenter (directly or through an
    // ancestor), and any child controller.
    if (!controller || controller->presentingViewController() || controller->parent())
        return;
    // Automatic resolves to pageSheet, which keeps the presenter's view.
    const ModalPresentationStyle style =
        controller->modalPresentationStyle == ModalPresentationStyle::automatic
            ? ModalPresentationStyle::pageSheet
            : controller->modalPresentationStyle;
    auto host = presentationHost(style);
    // One presentation per host, and the host may be an ancestor rather than this controller.
    if (host->presented_) {
        foundation::print("Attempt to present a view controller on a view controller that is "
                          "already presenting one; ignored");
        return;
    }
    // Links are set before the callbacks, so viewWillAppear already sees its presenter.
    host->presented_ = controller;
    controller->presenting_ = host;
    controller->presentedStyle_ = style;

    const bool hides = hidesPresenter(style);
    // The host's will-disappear runs before the presented controller's will-appear.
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
    // The presenter's view stays until the end, so it remains under the incoming animation. For
    // styles that keep it, the host never began a transition, so its end call fires nothing.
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
    // dismissing_ turns a second dismissal during the transition into a no-op whose completion
    // never runs.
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
    // The presented controller's will-disappear comes first; for hiding styles the presenter's
    // view then goes back before its will-appear.
    controller->beginAppearanceTransition(false, animated);
    if (hides) {
        restorePresenterView(controller);
        host->beginAppearanceTransition(true, animated);
    }
    // Saved before a fade drives the alpha to 0, so the view can be reset afterward.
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
        // Clears the host's link only if it still points at this controller.
        if (host->presented_ == controller)
            host->presented_.reset();
        // did-disappear for the presented controller, then did-appear for the host, then the
        // completion.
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
    // The resting frame is recomputed from the host view now, and view() loads it if needed.
    animateOut(*presentedView, presentedFrame(*view(), *container, controller.presentedStyle_),
               *container, controller.modalTransitionStyle);
}

void ViewController::show(const std::shared_ptr<ViewController>& controller,
                          const std::shared_ptr<Responder>&) {
    // An ancestor navigation controller pushes first, then this controller if it is one, else an
    // animated present; sender is not used.
    if (auto navigation = navigationController())
        navigation->push(controller, true);
    else if (auto self = std::dynamic_pointer_cast<NavigationController>(shared_from_this()))
        self->push(controller, true);
    else
        present(controller, true);
}

} // namespace ui
