#pragma once

#include "ui/NavigationItem.h"
#include "ui/Responder.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class Storyboard;
class StoryboardSegue;
class TabBarController;

enum class ModalPresentationStyle {
    automatic,
    fullScreen,
    pageSheet,
    formSheet,
    currentContext,
    custom,
    overFullScreen,
    overCurrentContext,
    popover,
};

enum class ModalTransitionStyle { coverVertical, flipHorizontal, crossDissolve, partialCurl };

enum class AppearanceState { disappeared, appearing, appeared, disappearing };

// Runs one screen: owns its root view, loaded on first access, and tells the screen when it
// loads, appears, disappears and lays out.
//
// Appearance callbacks come in pairs (will, then did) and never twice in a row for the same
// state. A transition's will-callbacks run at once; its did-callbacks and its completion run on
// the main queue when the transition ends: `transitionDuration` seconds on the main clock
// later when animated, on the next turn otherwise.
//
// Presentation: the styles full screen and current context take the presenter's view away
// (it gets will/did disappear, and will/did appear again on dismissal); every other style
// keeps the presenter's view in place and sends it nothing. Full-screen-like styles present
// from the root of the presenter's container hierarchy; the context styles from the nearest
// controller up the parent chain that defines the presentation context. An animated
// presentation slides the presented view up from below its container, or fades it in for
// cross dissolve, as a view animation; an animated dismissal slides it down from where it is
// then, or fades it out.
//
// Main queue only.
class ViewController : public Responder {
    struct Key {
        explicit Key() = default;
    };

public:
    // Builds the root view and connects the outlets into the controller; awakeFromNib runs
    // on every view it built once it returns.
    using ViewBuilder = std::function<std::shared_ptr<View>(ViewController& owner)>;
    using Completion = std::function<void()>;

    static constexpr double transitionDuration = 0.35;

    static std::shared_ptr<ViewController> make(ViewBuilder builder = {});
    ViewController(Key, ViewBuilder builder) : ViewController(std::move(builder)) {}

    // The view.
    [[nodiscard]] std::shared_ptr<View> view();
    [[nodiscard]] std::shared_ptr<View> viewIfLoaded() const { return view_; }
    [[nodiscard]] bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded();
    // Sets the builder or the nib that loadView uses; neither changes a loaded view.
    void setViewBuilder(ViewBuilder builder) { builder_ = std::move(builder); }
    void setNibName(std::string nibName) { nibName_ = std::move(nibName); }
    [[nodiscard]] const std::string& nibName() const { return nibName_; }

    // Identity and presentation settings.
    [[nodiscard]] const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    std::string restorationIdentifier;
    [[nodiscard]] const std::shared_ptr<NavigationItem>& navigationItem() const {
        return navigationItem_;
    }
    TabBarItem tabBarItem;
    bool definesPresentationContext = false;
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::automatic;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::coverVertical;
    [[nodiscard]] AppearanceState appearanceState() const { return appearance_; }

    // Presentation.
    void present(const std::shared_ptr<ViewController>& controller, bool animated,
                 Completion completion = {});
    // Dismisses what this controller (or its parent chain) presents, or else this controller
    // (or its nearest presented ancestor) from its presenter.
    void dismiss(bool animated, Completion completion = {});
    [[nodiscard]] std::shared_ptr<ViewController> presentedViewController() const;
    [[nodiscard]] std::shared_ptr<ViewController> presentingViewController() const;
    // Pushes in the navigation controller, if any; presents otherwise.
    void show(const std::shared_ptr<ViewController>& controller,
              const std::shared_ptr<Responder>& sender);

    // Containment. addChild calls willMove(this) and removeFromParent calls didMove(null);
    // the caller calls the other one of each pair, as on the platform.
    void addChild(const std::shared_ptr<ViewController>& child);
    void removeFromParent();
    [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& children() const {
        return children_;
    }
    [[nodiscard]] std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    [[nodiscard]] std::shared_ptr<NavigationController> navigationController() const;
    [[nodiscard]] std::shared_ptr<TabBarController> tabBarController() const;
    virtual void willMove(const std::shared_ptr<ViewController>& /*parent*/) {}
    virtual void didMove(const std::shared_ptr<ViewController>& /*parent*/) {}

    // Storyboards.
    [[nodiscard]] const std::shared_ptr<Storyboard>& storyboard() const { return storyboard_; }
    [[nodiscard]] const std::string& storyboardIdentifier() const { return storyboardIdentifier_; }
    // Finds the segue in the storyboard's table for this scene, makes the destination, calls
    // prepare and shows it. An unknown identifier prints a console line and does nothing.
    void performSegue(const std::string& identifier, const std::shared_ptr<Responder>& sender);
    virtual void prepare(StoryboardSegue& /*segue*/, const std::shared_ptr<Responder>& /*sender*/) {
    }

    // Life cycle, for subclasses to extend (calling the base first).
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    // Appearance forwarding, for containers: a begin with the same direction as the current
    // state does nothing, so each callback fires once per change.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    // The superview of the root view, then (for a root or presented controller) the window's
    // chain.
    [[nodiscard]] std::shared_ptr<Responder> nextResponder() const override;

protected:
    explicit ViewController(ViewBuilder builder = {});

    // Makes the root view: from the builder, else from the nib, else a plain view the size of
    // the screen. Overrides set it with setView.
    virtual void loadView();
    void setView(const std::shared_ptr<View>& view);
    // The children whose views are on screen with this one: appearance callbacks reach them.
    [[nodiscard]] virtual std::vector<std::shared_ptr<ViewController>> visibleChildren() const;
    // Runs `finish` when a transition ends (see the class comment).
    static void endTransition(bool animated, std::function<void()> finish);

private:
    friend class Storyboard;
    friend class View;
    struct PresenterSlot {
        std::weak_ptr<View> superview;
        size_t index = 0;
        bool removed = false;
    };

    [[nodiscard]] std::shared_ptr<ViewController> presentationHost(ModalPresentationStyle style);
    [[nodiscard]] std::shared_ptr<ViewController> rootOfContainment();
    void dismissPresented(bool animated, Completion completion);
    // Moves the presented controller's view out by its transition style, from where it is now.
    void animateDismissal(ViewController& controller);
    void hidePresenterView(const std::shared_ptr<ViewController>& presented);
    void restorePresenterView(const std::shared_ptr<ViewController>& presented);
    void forwardAppearanceOnWindowChange(bool inWindow);

    ViewBuilder builder_;
    std::string nibName_;
    std::shared_ptr<View> view_;
    std::optional<std::string> title_;
    std::shared_ptr<NavigationItem> navigationItem_ = NavigationItem::make();
    AppearanceState appearance_ = AppearanceState::disappeared;
    bool appearanceAnimated_ = false;

    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> parent_;

    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    ModalPresentationStyle presentedStyle_ = ModalPresentationStyle::automatic;
    PresenterSlot presenterSlot_;
    bool dismissing_ = false;

    std::shared_ptr<Storyboard> storyboard_;
    std::string storyboardIdentifier_;
};

} // namespace ui
