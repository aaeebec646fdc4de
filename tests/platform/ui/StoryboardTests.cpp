/*
 * Tests storyboards and nibs. The fixture registers a storyboard whose initial scene is a
 * navigation controller around a search screen. From there, one segue leads to a category screen
 * and a modal, unanimated segue leads to a detail screen. Scenes are built on demand by
 * identifier, and each controller logs its callbacks through Recorder. A segue instantiates the
 * destination, lets the source prepare it before its view loads, and then pushes or presents it.
 * The nib tests check the order of outlet connection and awakeFromNib, and that a typed builder
 * only sees owners of its class.
 */
#include "Recorder.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "support/UiSupport.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Nib.h"
#include "ui/Storyboard.h"
#include "ui/StoryboardSegue.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using uitest::Recorder;
using uitest::take;
using Log = std::vector<std::string>;

// A source screen that hands its data to the destination while preparing.
class Source : public Recorder {
public:
    using Recorder::Recorder;
    // Checks that the segue names this screen as both source and sender and that the destination's
    // view is not yet loaded. It then sets the title the push test reads later.
    void prepare(ui::StoryboardSegue& segue,
                 const std::shared_ptr<ui::Responder>& sender) override {
        note("prepare:" + segue.identifier());
        EXPECT_EQ(segue.source().get(), this);
        EXPECT_EQ(sender.get(), this);
        EXPECT_FALSE(segue.destination()->isViewLoaded()) << "prepared before it loads";
        segue.destination()->setTitle("Favorites");
    }
};

class StoryboardTest : public ::testing::Test {
protected:
    // Shared with every scene closure, so all controllers log into one vector.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ui::Window> window = ui::Window::make();

    void SetUp() override {
        ui::StoryboardDefinition main;
        main.initialScene = "Navigation";
        // Building this scene instantiates the search scene from the same storyboard, so launching
        // the storyboard also creates a Source.
        main.scenes["Navigation"] = [](ui::Storyboard& storyboard) {
            return ui::NavigationController::make(
                storyboard.instantiateViewController("SearchViewController"));
        };
        // The init-capture copies the shared pointer into the closure, so the scene holds its own
        // reference to the log.
        main.scenes["SearchViewController"] = [log = log](ui::Storyboard&) {
            return std::make_shared<Source>("search", log);
        };
        main.scenes["CategoryViewController"] = [log = log](ui::Storyboard&) {
            return Recorder::make("category", log);
        };
        main.scenes["GifDetailViewController"] = [log = log](ui::Storyboard&) {
            return Recorder::make("detail", log);
        };
        // The detail segue sets presentation over full screen, a cross-dissolve and no animation.
        // The favourites segue is given only its source, identifier and destination.
        ui::SegueDefinition detail("SearchViewController", "DetailSegue", "GifDetailViewController",
                                   ui::SegueKind::presentModally);
        detail.presentationStyle = ui::ModalPresentationStyle::overFullScreen;
        detail.transitionStyle = ui::ModalTransitionStyle::crossDissolve;
        detail.animated = false;
        main.segues = {
            {"SearchViewController", "FavoritesSegue", "CategoryViewController"},
            detail,
        };
        ui::Storyboard::registerStoryboard("Main", std::move(main));
    }

    // Shows the initial navigation controller and clears the log, so each test sees only what its
    // segue causes. The static casts rely on SetUp building exactly these types.
    std::shared_ptr<Source> launchSearch() {
        auto root = ui::Storyboard::named("Main")->instantiateInitialViewController();
        testsupport::showInWindow(*window, root);
        log->clear();
        return std::static_pointer_cast<Source>(
            std::static_pointer_cast<ui::NavigationController>(root)->topViewController());
    }
};

// Instantiating a scene stamps it with its storyboard and identifier and calls awakeFromNib. An
// unknown scene identifier or an unregistered storyboard name gives null.
TEST_F(StoryboardTest, InstantiatesScenesByIdentifierAndAwakesThem) {
    auto storyboard = ui::Storyboard::named("Main");
    ASSERT_NE(storyboard, nullptr);
    auto category = storyboard->instantiateViewController("CategoryViewController");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->storyboard(), storyboard);
    EXPECT_EQ(category->storyboardIdentifier(), "CategoryViewController");
    EXPECT_EQ(take(log), (Log{"category.awakeFromNib"}));
    EXPECT_EQ(storyboard->instantiateViewController("Unknown"), nullptr);
    EXPECT_EQ(ui::Storyboard::named("Other"), nullptr);
}

// The order is: the destination is made and awakened, the source prepares it, and then search will
// disappear while category loads and will appear. No did- callbacks are in the log at this point.
TEST_F(StoryboardTest, ShowSeguesPrepareThenPushInsideANavigationController) {
    auto search = launchSearch();
    search->performSegue("FavoritesSegue", search);
    EXPECT_EQ(take(log),
              (Log{"category.awakeFromNib", "search.prepare:FavoritesSegue",
                   "search.viewWillDisappear", "category.viewDidLoad", "category.viewWillAppear"}));
    auto category = search->navigationController()->topViewController();
    // The title set in prepare is still there after the view loads.
    EXPECT_EQ(category->title(), "Favorites");
    EXPECT_EQ(category->storyboardIdentifier(), "CategoryViewController");
}

TEST_F(StoryboardTest, ModalSeguesApplyTheirPresentationStyle) {
    auto search = launchSearch();
    search->performSegue("DetailSegue", search);
    // Draining the main loop lets the unanimated presentation finish, so the detail's
    // viewDidAppear is logged. The search screen logs no disappearance.
    dispatch::mainloop::drain();
    auto detail = search->presentedViewController();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->modalPresentationStyle, ui::ModalPresentationStyle::overFullScreen);
    EXPECT_EQ(detail->modalTransitionStyle, ui::ModalTransitionStyle::crossDissolve);
    EXPECT_EQ(take(log),
              (Log{"detail.awakeFromNib", "search.prepare:DetailSegue", "detail.viewDidLoad",
                   "detail.viewWillAppear", "detail.viewDidAppear"}));
}

TEST_F(StoryboardTest, AShowSegueOutsideANavigationControllerPresents) {
    auto search = std::static_pointer_cast<Source>(
        ui::Storyboard::named("Main")->instantiateViewController("SearchViewController"));
    window->setRootViewController(search);
    window->makeKeyAndVisible();
    search->performSegue("FavoritesSegue", search);
    // The extra millisecond takes the clock past the end of the transition.
    dispatch::advance(ui::ViewController::transitionDuration + 0.001);
    EXPECT_EQ(search->presentedViewController()->storyboardIdentifier(), "CategoryViewController");
}

TEST_F(StoryboardTest, AnUnknownSegueSaysSoAndDoesNothing) {
    auto search = launchSearch();
    foundation::Console::Capture console;
    search->performSegue("NoSuchSegue", search);
    // No scene was instantiated and prepare was not called, so nothing was logged. The one console
    // line names the missing segue.
    EXPECT_TRUE(log->empty());
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("NoSuchSegue"), std::string::npos);
}

// The segue is scheduled for 2.5 seconds on the main queue. At 2.4 nothing is presented; at 2.5 it
// has run.
TEST_F(StoryboardTest, ASegueScheduledOnTheClockRunsWhenItFallsDue) {
    auto search = launchSearch();
    dispatch::Queue::main().asyncAfter(2.5,
                                       [search] { search->performSegue("DetailSegue", search); });
    dispatch::advance(2.4);
    EXPECT_EQ(search->presentedViewController(), nullptr);
    dispatch::advance(0.1);
    EXPECT_NE(search->presentedViewController(), nullptr);
}

// A cell whose awakeFromNib styles an outlet, as cells do.
class Cell : public ui::View {
public:
    // Weak, so the outlet does not own the label; the cell keeps the label alive as its subview.
    std::weak_ptr<ui::Label> categoryLabel;
    std::shared_ptr<Log> log;
    // Logs whether the outlet is already connected when the cell wakes.
    void awakeFromNib() override {
        log->push_back(categoryLabel.lock() ? "cell.awake.connected" : "cell.awake.unconnected");
    }
};

class NibLabel : public ui::Label {
public:
    std::shared_ptr<Log> log;
    void awakeFromNib() override { log->push_back("label.awake"); }
};

// The builder adds the label and sets the outlet before returning. Instantiate then wakes the
// label before the cell, and by that time the outlet is connected.
TEST(Nib, ConnectsOutletsBeforeAnyAwakeFromNibAndAwakesSubviewsFirst) {
    auto log = std::make_shared<Log>();
    ui::Nib::registerNib("CategoryCollectionViewCell", [log](const auto&) {
        auto cell = std::make_shared<Cell>();
        auto label = std::make_shared<NibLabel>();
        cell->log = log;
        label->log = log;
        cell->addSubview(label);
        cell->categoryLabel = label;
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
    const auto views = ui::Nib::named("CategoryCollectionViewCell")->instantiate();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(*log, (Log{"label.awake", "cell.awake.connected"}));
    EXPECT_NE(std::dynamic_pointer_cast<Cell>(views[0])->categoryLabel.lock(), nullptr)
        << "the outlet lives as long as the cell holds its label";
}

// A screen whose nib connects its title label.
class TitledScreen : public Recorder {
public:
    using Recorder::Recorder;
    std::weak_ptr<ui::Label> titleLabel;
};

// nibOwnedBy passes the owner through only when it is a TitledScreen. Otherwise it passes null,
// and also when there is no owner at all. The views are built in every case.
TEST(Nib, ATypedBuilderGetsAnOwnerOfItsClassAndNoOtherOwner) {
    auto log = std::make_shared<Log>();
    // The owners the builder was handed, as it received them.
    auto received = std::make_shared<std::vector<const TitledScreen*>>();
    ui::Nib::registerNib(
        "TitledScreen",
        ui::nibOwnedBy<TitledScreen>([received](const std::shared_ptr<TitledScreen>& owner) {
            received->push_back(owner.get());
            auto root = ui::View::make();
            auto title = ui::Label::make();
            root->addSubview(title);
            // The owner is null for other classes, so the outlet is set only on a TitledScreen.
            if (owner)
                owner->titleLabel = title;
            return std::vector<std::shared_ptr<ui::View>>{root};
        }));

    const auto titled = std::make_shared<TitledScreen>("titled", log);
    struct Case {
        const char* name;
        std::shared_ptr<Recorder> owner;
        const TitledScreen* expected;
    };
    const Case cases[] = {
        {"an owner of its class", titled, titled.get()},
        {"an owner of another class", Recorder::make("other", log), nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        received->clear();
        each.owner->setNibName("TitledScreen");
        // Reading view loads it from the named nib, which calls the builder once.
        const auto root = each.owner->view();
        ASSERT_EQ(root->subviews().size(), 1u) << "the nib's views are built either way";
        EXPECT_EQ(*received, std::vector<const TitledScreen*>{each.expected});
    }
    // After the loop, the titled screen's outlet points at the label its view holds.
    EXPECT_EQ(titled->titleLabel.lock(), titled->view()->subviews().front());

    received->clear();
    const auto views = ui::Nib::named("TitledScreen")->instantiate();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(*received, std::vector<const TitledScreen*>{nullptr}) << "without an owner";
}

} // namespace
