/*
 * Tests view controller loading, appearance callbacks, modal presentation and container switching.
 * Recorder controllers add name.callback entries to one shared log, and take reads the entries
 * gathered since the last read, so each check sees only what its step caused. The fixture's show
 * puts a root in the window and clears the setup entries. finishTransition advances the test clock
 * past the transition length, so animated steps end and their completions run. Table-driven tests
 * loop over presentation and transition styles, showing a fresh root for each case.
 */
#include "Recorder.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "support/UiSupport.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/NavigationController.h"
#include "ui/Nib.h"
#include "ui/Screen.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using uitest::Recorder;
using uitest::take;
using Log = std::vector<std::string>;

class ControllerTest : public ::testing::Test {
protected:
    // Shared by every recorder the fixture makes, so their callbacks interleave in a single order.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ui::Window> window = ui::Window::make();

    std::shared_ptr<Recorder> recorder(const std::string& name) {
        return Recorder::make(name, log);
    }
    void show(const std::shared_ptr<ui::ViewController>& root) {
        testsupport::showInWindow(*window, root);
        // Cleared so each test starts from what it triggers, not from the root's own loading and
        // appearance.
        log->clear();
    }
    // A little past the end, so sums of clock steps cannot fall short of it.
    static void finishTransition() {
        dispatch::advance(ui::ViewController::transitionDuration + 0.001);
    }
};

// Holds its outlet weakly; the label lives as long as the view tree holds it.
class OutletScreen : public Recorder {
public:
    using Recorder::Recorder;
    std::weak_ptr<ui::Label> titleLabel;
};

class AwakeLabel : public ui::Label {
public:
    // Runs the given action when woken, so a test can see what state exists at that moment.
    explicit AwakeLabel(std::function<void()> onAwake) : onAwake_(std::move(onAwake)) {}
    void awakeFromNib() override { onAwake_(); }

private:
    std::function<void()> onAwake_;
};

TEST_F(ControllerTest, LoadsTheViewFromItsBuilderOnFirstAccessWithOutletsBeforeAwakeFromNib) {
    std::shared_ptr<OutletScreen> screen;
    // The builder sets the outlet before returning the root, and the label's wake then checks
    // whether the outlet is already connected.
    screen = std::make_shared<OutletScreen>("screen", log, [&](ui::ViewController& owner) {
        log->push_back("builder");
        auto root = ui::View::make();
        // Captures screen by reference; this runs during view loading, after screen has been
        // assigned.
        auto label = std::make_shared<AwakeLabel>([&] {
            log->push_back(screen->titleLabel.lock() ? "label.awake.connected"
                                                     : "label.awake.unconnected");
        });
        root->addSubview(label);
        static_cast<OutletScreen&>(owner).titleLabel = label;
        return root;
    });
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_TRUE(log->empty());
    // The first access runs the builder; the second returns the same view without building again.
    auto view = screen->view();
    EXPECT_EQ(screen->view(), view);
    // Order is build, then wake with the outlet already connected, then viewDidLoad.
    EXPECT_EQ(take(log), (Log{"builder", "label.awake.connected", "screen.viewDidLoad"}));
    EXPECT_EQ(view->viewController(), screen);
    EXPECT_EQ(view->nextResponder(), screen);
}

TEST_F(ControllerTest, LoadsTheViewFromANibWithTheControllerAsOwner) {
    // Registers a factory under the name the controller looks up; it receives the controller as
    // owner and returns the top-level views.
    ui::Nib::registerNib("ProfileViewController", [](const std::shared_ptr<ui::Responder>& owner) {
        auto root = ui::View::make();
        root->accessibilityIdentifier = "profile";
        EXPECT_NE(std::dynamic_pointer_cast<Recorder>(owner), nullptr);
        return std::vector<std::shared_ptr<ui::View>>{root};
    });
    auto screen = recorder("profile");
    screen->setNibName("ProfileViewController");
    EXPECT_EQ(screen->view()->accessibilityIdentifier, "profile");
    // Looking up a name that was never registered yields null.
    EXPECT_FALSE(ui::Nib::named("Missing"));
}

TEST_F(ControllerTest, TheRootAppearsWhenTheWindowIsShown) {
    auto root = recorder("root");
    window->setRootViewController(root);
    EXPECT_EQ(take(log), (Log{"root.viewDidLoad"})) << "nothing appears in a hidden window";
    window->makeKeyAndVisible();
    // viewWillAppear comes as soon as the window shows; viewDidAppear comes only after the main
    // loop drains.
    EXPECT_EQ(take(log), (Log{"root.viewWillAppear"}));
    dispatch::mainloop::drain();
    EXPECT_EQ(take(log), (Log{"root.viewDidAppear"}));
    EXPECT_EQ(root->view()->superview(), window);
    EXPECT_EQ(root->view()->frame(), window->bounds());
}

TEST_F(ControllerTest, PresentationStylesDecideWhetherThePresenterDisappears) {
    struct Case {
        ui::ModalPresentationStyle style;
        Log onPresent;
        Log onDismiss;
        bool presenterViewStays;
    };
    // fullScreen removes the presenter's view and interleaves its disappear calls with the
    // modal's; overFullScreen and automatic leave the presenter in place with no calls.
    const Case cases[] = {
        {ui::ModalPresentationStyle::fullScreen,
         {"root.viewWillDisappear", "modal.viewWillAppear", "root.viewDidDisappear",
          "modal.viewDidAppear"},
         {"modal.viewWillDisappear", "root.viewWillAppear", "modal.viewDidDisappear",
          "root.viewDidAppear"},
         false},
        {ui::ModalPresentationStyle::overFullScreen,
         {"modal.viewWillAppear", "modal.viewDidAppear"},
         {"modal.viewWillDisappear", "modal.viewDidDisappear"},
         true},
        {ui::ModalPresentationStyle::automatic,
         {"modal.viewWillAppear", "modal.viewDidAppear"},
         {"modal.viewWillDisappear", "modal.viewDidDisappear"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto root = recorder("root");
        show(root);
        auto modal = recorder("modal");
        // Loaded and cleared first, so the log holds only appearance calls.
        modal->loadViewIfNeeded();
        log->clear();
        modal->modalPresentationStyle = c.style;
        bool presented = false;
        root->present(modal, true, [&] { presented = true; });
        EXPECT_EQ(root->presentedViewController(), modal);
        EXPECT_EQ(modal->presentingViewController(), root);
        // Stops 0.02 short of the end so the unfinished state can be checked; the next 0.02
        // completes the transition.
        dispatch::advance(ui::ViewController::transitionDuration - 0.02);
        EXPECT_FALSE(presented) << "completion waits for the transition";
        EXPECT_EQ(root->view()->superview(), window) << "the presenter shows beneath the slide";
        dispatch::advance(0.02);
        EXPECT_TRUE(presented);
        EXPECT_EQ(take(log), c.onPresent);
        EXPECT_EQ(modal->view()->superview(), window);
        // Once the transition ends, fullScreen has taken the presenter's view out and the other
        // styles keep it.
        EXPECT_EQ(root->view()->superview() == window, c.presenterViewStays);

        bool dismissed = false;
        modal->dismiss(true, [&] { dismissed = true; });
        // On dismissal the presenter's view is back beneath the modal at once, in every style.
        EXPECT_EQ(root->view()->superview(), window) << "the presenter shows beneath the slide";
        finishTransition();
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(take(log), c.onDismiss);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(modal->presentingViewController(), nullptr);
        EXPECT_EQ(modal->view()->superview(), nullptr);
        EXPECT_EQ(root->view()->superview(), window);
    }
}

// The only animation left on the view: `key` from `from` to `to` over a transition, or none
// without a key.
void expectTransition(const ui::View& view, const char* key, const ui::AnimationValue& from,
                      const ui::AnimationValue& to) {
    // A null key stands for an unanimated move, which must leave no animation at all.
    if (!key) {
        EXPECT_TRUE(view.layer()->animationKeys().empty());
        return;
    }
    // Exactly one animation key, so nothing else runs alongside the transition.
    EXPECT_EQ(view.layer()->animationKeys(), std::vector<std::string>{key});
    auto animation = std::dynamic_pointer_cast<ui::BasicAnimation>(view.layer()->animation(key));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->fromValue, from);
    EXPECT_EQ(animation->toValue, to);
    EXPECT_EQ(animation->timing.duration, ui::ViewController::transitionDuration);
}

TEST_F(ControllerTest, TransitionsMoveThePresentedViewByTheirStyle) {
    struct Case {
        const char* name;
        ui::ModalTransitionStyle transition;
        bool animated;
    };
    const Case cases[] = {
        {"cover vertical", ui::ModalTransitionStyle::coverVertical, true},
        {"flip slides like cover vertical", ui::ModalTransitionStyle::flipHorizontal, true},
        {"cross dissolve", ui::ModalTransitionStyle::crossDissolve, true},
        {"cover vertical, not animated", ui::ModalTransitionStyle::coverVertical, false},
        {"cross dissolve, not animated", ui::ModalTransitionStyle::crossDissolve, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = recorder("root");
        show(root);
        auto modal = recorder("modal");
        modal->modalTransitionStyle = c.transition;
        modal->loadViewIfNeeded();
        log->clear();
        // Only cross dissolve fades; flip horizontal is expected to slide like cover vertical.
        const bool fades = c.transition == ui::ModalTransitionStyle::crossDissolve;
        // Unanimated cases get a null key, so they expect no animation.
        const char* key = !c.animated ? nullptr : fades ? "opacity" : "position";
        const auto bounds = window->bounds();
        // Centre of a window-sized frame whose top is at the given y; position animations move
        // this point.
        const auto centreAt = [&](double top) {
            return graphics::Point{bounds.midX(), top + bounds.height() / 2};
        };
        // Slides are checked by position, fades by opacity.
        const auto expectMove = [&](double fromTop, double toTop, double fromAlpha,
                                    double toAlpha) {
            if (fades)
                expectTransition(*modal->view(), key, fromAlpha, toAlpha);
            else
                expectTransition(*modal->view(), key, centreAt(fromTop), centreAt(toTop));
        };
        const auto present = [&] {
            root->present(modal, c.animated, [&] { log->push_back("presented"); });
            EXPECT_EQ(modal->view()->frame(), bounds) << "the model is final at once";
            EXPECT_EQ(modal->view()->alpha(), 1);
            // Presentation slides up from one window height below to the top, or fades from 0 to
            // 1.
            expectMove(bounds.height(), 0, 0, 1);
            EXPECT_EQ(take(log), (Log{"modal.viewWillAppear"}));
            finishTransition();
            EXPECT_EQ(take(log), (Log{"modal.viewDidAppear", "presented"}));
            // Finished animations have been removed from the layer.
            EXPECT_TRUE(modal->view()->layer()->animationKeys().empty());
        };
        present();

        // A drag down moved it first; the slide goes on from there.
        modal->view()->setFrame(bounds.offsetBy(0, 150));
        // The dismissal starts from the dragged frame, 150 points down, not from the top.
        modal->dismiss(c.animated, [&] { log->push_back("dismissed"); });
        expectMove(150, bounds.height(), 1, 0);
        EXPECT_EQ(take(log), (Log{"modal.viewWillDisappear"}));
        finishTransition();
        EXPECT_EQ(take(log), (Log{"modal.viewDidDisappear", "dismissed"}));
        EXPECT_EQ(modal->view()->superview(), nullptr);

        // Presented again, it starts over from below, or clear.
        present();
        // Dismissed without animation and drained, so the next case starts with no pending work.
        modal->dismiss(false);
        dispatch::mainloop::drain();
    }
}

TEST_F(ControllerTest, APresentedViewIsLaidOutInPlaceBeforeItsTransition) {
    auto root = recorder("root");
    show(root);
    std::shared_ptr<ui::Label> pinned;
    // Built at screen size with constraints, so any layout left undone before presenting would
    // show up as a move in the first animated layout.
    auto modal = ui::ViewController::make([&pinned](ui::ViewController&) {
        auto view = ui::View::make(ui::Screen::main().bounds());
        pinned = ui::Label::make();
        pinned->translatesAutoresizingMaskIntoConstraints = false;
        view->addSubview(pinned);
        ui::LayoutConstraint::activate({
            pinned->topAnchor().constraintEqualTo(view->safeAreaLayoutGuide().topAnchor(), 10),
            pinned->leftAnchor().constraintEqualTo(view->leftAnchor(), 20),
            pinned->widthAnchor().constraintEqualToConstant(100),
            pinned->heightAnchor().constraintEqualToConstant(30),
        });
        return view;
    });
    root->present(modal, true);

    // Already laid out when present returns: 10 below the safe-area top and 20 in from the left.
    const double safeTop = window->windowSafeAreaInsets().top;
    EXPECT_EQ(pinned->frame(), graphics::Rect::make(20, safeTop + 10, 100, 30));
    // The screen's first animated layout finds nothing left to move.
    ui::View::animate(0.15, [&] { modal->view()->layoutIfNeeded(); });
    // No animation key means the layout found nothing left to change.
    EXPECT_TRUE(pinned->layer()->animationKeys().empty());
    finishTransition();
}

TEST_F(ControllerTest, PresentingFromAChildUsesTheRootOfItsContainers) {
    auto tabs = ui::TabBarController::make();
    auto search = recorder("search");
    auto navigation = ui::NavigationController::make(search);
    tabs->setViewControllers({navigation});
    show(tabs);

    auto detail = recorder("detail");
    detail->modalPresentationStyle = ui::ModalPresentationStyle::overFullScreen;
    // Presented from the navigation's child, but the tab bar controller, the outermost container,
    // becomes the presenter.
    search->present(detail, false);
    dispatch::mainloop::drain();
    // The presenter is the container, while the child that asked still reports the presented
    // controller.
    EXPECT_EQ(detail->presentingViewController(), tabs);
    EXPECT_EQ(search->presentedViewController(), detail);
    EXPECT_EQ(take(log),
              (Log{"detail.viewDidLoad", "detail.viewWillAppear", "detail.viewDidAppear"}));

    detail->dismiss(false);
    dispatch::mainloop::drain();
    // Dismissal clears the presentation held by the container.
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
}

TEST_F(ControllerTest, OverCurrentContextCoversTheControllerThatDefinesTheContext) {
    auto tabs = ui::TabBarController::make();
    auto upload = recorder("upload");
    // With definesPresentationContext set, an overCurrentContext presentation covers this
    // controller instead of the root.
    upload->definesPresentationContext = true;
    tabs->setViewControllers({upload});
    show(tabs);

    auto modal = recorder("modal");
    modal->modalPresentationStyle = ui::ModalPresentationStyle::overCurrentContext;
    upload->present(modal, true);
    finishTransition();
    EXPECT_EQ(modal->presentingViewController(), upload);
    // The modal joins the presenter's superview at the same frame, and the presenter gets no
    // disappear calls.
    EXPECT_EQ(modal->view()->superview(), upload->view()->superview());
    EXPECT_EQ(modal->view()->frame(), upload->view()->frame());
    EXPECT_EQ(take(log), (Log{"modal.viewDidLoad", "modal.viewWillAppear", "modal.viewDidAppear"}));
}

TEST_F(ControllerTest, ASecondPresentationFromTheSameHostIsIgnored) {
    auto root = recorder("root");
    show(root);
    root->present(recorder("first"), false);
    auto second = recorder("second");
    // The first presentation already holds root, so this second request is dropped.
    root->present(second, false);
    dispatch::mainloop::drain();
    EXPECT_NE(root->presentedViewController(), second);
    EXPECT_EQ(second->presentingViewController(), nullptr);
}

TEST_F(ControllerTest, ChildrenGetTheirMoveCallsAndAppearWithAVisibleParent) {
    auto parent = recorder("parent");
    show(parent);
    auto child = recorder("child");
    // Containment follows a manual order: addChild, then add the view, then didMove. Because the
    // parent is visible, the child has loaded and appeared by the end.
    parent->addChild(child);
    EXPECT_EQ(child->parent(), parent);
    parent->view()->addSubview(child->view());
    child->didMove(parent);
    EXPECT_EQ(take(log), (Log{"child.viewDidLoad", "child.viewWillAppear", "child.viewDidAppear"}));
    EXPECT_EQ(parent->children(), (std::vector<std::shared_ptr<ui::ViewController>>{child}));

    // Removal mirrors it: willMove(nullptr), take the view out, then removeFromParent; the child
    // disappears once.
    child->willMove(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParent();
    EXPECT_EQ(take(log), (Log{"child.viewWillDisappear", "child.viewDidDisappear"}));
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(ControllerTest, PushAndPopSendAppearanceCallbacksInOrder) {
    auto first = recorder("first");
    auto navigation = ui::NavigationController::make(first);
    show(navigation);
    EXPECT_EQ(first->appearanceState(), ui::AppearanceState::appeared);

    auto second = recorder("second");
    second->setTitle("Second");
    // On an animated push, the outgoing controller's will-disappear comes before the incoming one
    // loads and will-appear; both did calls wait for the transition.
    navigation->push(second, true);
    EXPECT_EQ(take(log),
              (Log{"first.viewWillDisappear", "second.viewDidLoad", "second.viewWillAppear"}));
    finishTransition();
    EXPECT_EQ(take(log), (Log{"first.viewDidDisappear", "second.viewDidAppear"}));
    EXPECT_EQ(second->navigationController(), navigation);
    EXPECT_EQ(navigation->topViewController(), second);
    // After the push the first view is out of the hierarchy.
    EXPECT_EQ(first->view()->superview(), nullptr);
    // The bar's top item takes the pushed controller's title.
    EXPECT_EQ(navigation->navigationBar()->topItem()->title, "Second");

    EXPECT_EQ(navigation->popViewController(true), second);
    EXPECT_EQ(take(log), (Log{"second.viewWillDisappear", "first.viewWillAppear"}));
    finishTransition();
    EXPECT_EQ(take(log), (Log{"second.viewDidDisappear", "first.viewDidAppear"}));
    EXPECT_EQ(second->navigationController(), nullptr);
    EXPECT_EQ(second->view()->superview(), nullptr);
    EXPECT_EQ(navigation->popViewController(true), nullptr) << "the root stays";
}

TEST_F(ControllerTest, TheNavigationBarSitsBelowTheSafeAreaTop) {
    auto navigation = ui::NavigationController::make(recorder("first"));
    show(navigation);
    // The bar starts at the window's safe-area top, spans the window's width and has the fixed bar
    // height.
    EXPECT_EQ(navigation->navigationBar()->frame(),
              graphics::Rect::make(0, window->windowSafeAreaInsets().top, window->bounds().width(),
                                   ui::NavigationBar::height));
}

TEST_F(ControllerTest, SwitchingTabsForwardsAppearanceCallbacks) {
    auto tabs = ui::TabBarController::make();
    auto cards = recorder("cards");
    auto search = recorder("search");
    tabs->setViewControllers({cards, search});
    show(tabs);
    EXPECT_EQ(cards->appearanceState(), ui::AppearanceState::appeared);
    EXPECT_FALSE(search->isViewLoaded()) << "tabs load when first selected";

    tabs->setSelectedIndex(1);
    // Switching tabs gives the will calls and the new tab's load at once, then both did calls.
    EXPECT_EQ(take(log),
              (Log{"cards.viewWillDisappear", "search.viewDidLoad", "search.viewWillAppear",
                   "cards.viewDidDisappear", "search.viewDidAppear"}));
    EXPECT_EQ(tabs->selectedViewController(), search);
    EXPECT_EQ(cards->view()->superview(), nullptr);
    // Reselecting the current tab and selecting an index out of range both do nothing.
    tabs->setSelectedIndex(1);
    tabs->setSelectedIndex(5);
    EXPECT_TRUE(log->empty());
}

TEST_F(ControllerTest, CallbacksDoNotRepeatForTheSameState) {
    auto root = recorder("root");
    show(root);
    // Asking for the state the root already has sends no callbacks.
    root->beginAppearanceTransition(true, false);
    root->endAppearanceTransition();
    EXPECT_TRUE(log->empty());
}

} // namespace
