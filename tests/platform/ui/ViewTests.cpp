/*
 * Checks the view tree and what rests on it: subview order and its mirror in the layer tree,
 * reparenting, weak back pointers, point and rect conversion, hit testing, the responder chain,
 * deferred layout, safe area insets and lookups by tag or identifier. Each test builds a small
 * tree with ui::View::make and checks the results of calls on it. Table-driven tests share one
 * tree across their cases, so they reset its state before each case. The layout test relies on
 * dispatch::mainloop::drain to run the passes that changes schedule.
 */
#include "dispatch/MainLoop.h"
#include "ui/ImageView.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {

using graphics::AffineTransform;
using graphics::Point;
using graphics::Rect;

// Gives each subview's layer in subview order, so a test can compare the parent layer's sublayers
// with the view order; it is empty for a view without subviews.
std::vector<std::shared_ptr<ui::Layer>> layersOf(const ui::View& view) {
    std::vector<std::shared_ptr<ui::Layer>> layers;
    for (const auto& subview : view.subviews())
        layers.push_back(subview->layer());
    return layers;
}

// Trace: adding a then b gives [a, b], inserting c at index 0 gives [c, a, b], bringing c to the
// front gives [a, b, c], and sending b to the back gives [b, a, c].
TEST(View, SubviewsKeepTheirOrderInTheViewAndTheLayerTree) {
    auto parent = ui::View::make();
    auto a = ui::View::make();
    auto b = ui::View::make();
    auto c = ui::View::make();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);
    EXPECT_EQ(parent->subviews(), (std::vector{c, a, b}));

    parent->bringSubviewToFront(c);
    EXPECT_EQ(parent->subviews(), (std::vector{a, b, c}));
    parent->sendSubviewToBack(b);
    EXPECT_EQ(parent->subviews(), (std::vector{b, a, c}));
    // The layer tree must follow every reorder; an exact comparison works because the parent layer
    // holds no sublayers besides those of its subviews.
    EXPECT_EQ(parent->layer()->sublayers(), layersOf(*parent));

    a->removeFromSuperview();
    EXPECT_EQ(parent->subviews(), (std::vector{b, c}));
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(a->layer()->superlayer(), nullptr);
}

TEST(View, ALayerAddedOnTopStaysAboveLaterInsertedSubviews) {
    auto parent = ui::View::make();
    auto below = ui::View::make();
    parent->addSubview(below);
    auto gradient = ui::Layer::make();
    parent->layer()->addSublayer(gradient);
    auto inserted = ui::View::make();
    // Inserting at index 0 puts the new view's layer first, while the bare gradient layer, which
    // belongs to no view, keeps its place on top.
    parent->insertSubview(inserted, 0);
    EXPECT_EQ(parent->layer()->sublayers(),
              (std::vector{inserted->layer(), below->layer(), gradient}));
}

TEST(View, AddingToAnotherParentMovesTheViewAndRefusesCycles) {
    auto first = ui::View::make();
    auto second = ui::View::make();
    auto child = ui::View::make();
    first->addSubview(child);
    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_EQ(child->superview(), second);

    // The child now sits under second, so making second its subview would close a loop; the call
    // must leave second without a superview.
    child->addSubview(second);
    EXPECT_EQ(second->superview(), nullptr) << "an ancestor cannot become a subview";
}

TEST(View, SuperviewIsAWeakBackPointer) {
    auto child = ui::View::make();
    {
        auto parent = ui::View::make();
        parent->addSubview(child);
    }
    // The parent's only owner left scope with the block, so the child's superview reads null
    // instead of keeping the parent alive.
    EXPECT_EQ(child->superview(), nullptr);
}

TEST(View, ConvertsPointsThroughFramesBoundsAndTransforms) {
    auto window = ui::Window::make(Rect::make(0, 0, 400, 800));
    auto container = ui::View::make(Rect::make(100, 200, 200, 200));
    auto child = ui::View::make(Rect::make(50, 50, 100, 100));
    window->addSubview(container);
    container->addSubview(child);

    struct Case {
        const char* name;
        AffineTransform transform;
        Rect containerBounds;
        Point inChild;
        Point inWindow;
    };
    // The child's origin lands at container (50, 50), then window (100 + 50, 200 + 50) = (150,
    // 250); a bounds origin of y 30 shifts the content up to (150, 220). Transforms act about the
    // child's centre (100, 100) in the container: scaling the corner's offset (−50, −50) by 2
    // gives (0, 0), so (100, 200) in the window; a half turn gives (50, 50), then (150, 150), then
    // (250, 350).
    const Case cases[] = {
        {"plain", AffineTransform::identity(), Rect::make(0, 0, 200, 200), {0, 0}, {150, 250}},
        {"scrolled bounds",
         AffineTransform::identity(),
         Rect::make(0, 30, 200, 200),
         {0, 0},
         {150, 220}},
        {"scaled child",
         AffineTransform::scale(2, 2),
         Rect::make(0, 0, 200, 200),
         {0, 0},
         {100, 200}},
        {"half turn",
         AffineTransform::rotation(std::numbers::pi),
         Rect::make(0, 0, 200, 200),
         {0, 0},
         {250, 350}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        container->setBounds(c.containerBounds);
        child->setTransform(c.transform);
        // With nullptr the result is in the window's coordinates, as the expected values show;
        // converting back must return the child point, so both directions are checked.
        const Point there = child->convert(c.inChild, nullptr);
        EXPECT_NEAR(there.x, c.inWindow.x, 1e-9);
        EXPECT_NEAR(there.y, c.inWindow.y, 1e-9);
        const Point back = child->convertFrom(c.inWindow, nullptr);
        EXPECT_NEAR(back.x, c.inChild.x, 1e-9);
        EXPECT_NEAR(back.y, c.inChild.y, 1e-9);
    }
    // Undo the last case so the rect conversion sees the plain layout, where the child's frame
    // origin is (50, 50) in the container.
    container->setBounds(Rect::make(0, 0, 200, 200));
    child->setTransform(AffineTransform::identity());
    EXPECT_EQ(child->convert(Rect::make(0, 0, 10, 10), container.get()),
              Rect::make(50, 50, 10, 10));
}

TEST(View, HitTestingFindsTheTopmostVisibleInteractiveView) {
    auto root = ui::View::make(Rect::make(0, 0, 300, 300));
    auto back = ui::View::make(Rect::make(0, 0, 200, 200));
    auto front = ui::View::make(Rect::make(100, 100, 100, 100));
    root->addSubview(back);
    root->addSubview(front);

    struct Case {
        const char* name;
        std::function<void()> setUp;
        Point point;
        std::shared_ptr<ui::View> expected;
    };
    // Root spans 0..300, back 0..200 and front 100..200 on both axes, with front on top. Scaling
    // front by 0.2 about its centre (150, 150) shrinks it to 140..160, missing (105, 105);
    // translating it by −100 moves it to 0..100, over (50, 50).
    const Case cases[] = {
        {"front covers back", [] {}, {150, 150}, front},
        {"back alone", [] {}, {50, 50}, back},
        {"empty root", [] {}, {250, 10}, root},
        {"outside", [] {}, {350, 10}, nullptr},
        {"hidden front", [&] { front->setHidden(true); }, {150, 150}, back},
        {"transparent front", [&] { front->setAlpha(0); }, {150, 150}, back},
        {"non-interactive front",
         [&] { front->isUserInteractionEnabled = false; },
         {150, 150},
         back},
        {"front scaled down away from the point",
         [&] { front->setTransform(AffineTransform::scale(0.2, 0.2)); },
         {105, 105},
         back},
        {"front moved onto the point",
         [&] { front->setTransform(AffineTransform::translation(-100, -100)); },
         {50, 50},
         front},
    };
    // Cases change the shared front view, so each starts by restoring it to shown, opaque,
    // interactive and untransformed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        front->setHidden(false);
        front->setAlpha(1);
        front->isUserInteractionEnabled = true;
        front->setTransform(AffineTransform::identity());
        c.setUp();
        EXPECT_EQ(root->hitTest(c.point), c.expected);
    }
}

TEST(View, ChildrenOutsideTheirParentAreNotHit) {
    auto root = ui::View::make(Rect::make(0, 0, 300, 300));
    auto small = ui::View::make(Rect::make(0, 0, 50, 50));
    auto overhang = ui::View::make(Rect::make(40, 40, 100, 100));
    root->addSubview(small);
    small->addSubview(overhang);
    // (100, 100) lies inside overhang's frame (40..140 in small) but outside small (0..50), so the
    // search does not reach overhang and the root answers.
    EXPECT_EQ(root->hitTest({100, 100}), root);
}

TEST(View, NextResponderIsTheControllerThenTheSuperview) {
    auto controller = ui::ViewController::make();
    auto parent = ui::View::make();
    auto view = controller->view();
    parent->addSubview(view);
    auto child = ui::View::make();
    view->addSubview(child);

    // A controller's view answers to its controller, and the controller to that view's superview,
    // so the chain runs child, view, controller, parent.
    EXPECT_EQ(child->nextResponder(), view);
    EXPECT_EQ(view->nextResponder(), controller);
    EXPECT_EQ(controller->nextResponder(), parent);
}

TEST(View, RegisteredActionsAreFoundUpTheResponderChain) {
    auto parent = ui::View::make();
    auto child = ui::View::make();
    parent->addSubview(child);
    int calls = 0;
    parent->registerAction("dismiss:", [&](const auto& sender) {
        ++calls;
        EXPECT_EQ(sender, child);
    });
    auto target = child->target("dismiss:");
    ASSERT_EQ(target, parent);
    EXPECT_TRUE(target->perform("dismiss:", child));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(child->target("unknown:"), nullptr);
    EXPECT_FALSE(child->perform("dismiss:", nullptr));
}

class LayoutCounter : public ui::View {
public:
    LayoutCounter() : View(Rect::make(0, 0, 100, 100)) {}
    int passes = 0;

protected:
    void layoutSubviews() override { ++passes; }
};

TEST(View, LayoutRunsOnceOnALaterTurnAfterChangesInAWindow) {
    auto window = ui::Window::make();
    auto view = std::make_shared<LayoutCounter>();
    window->addSubview(view);
    // Adding to a window schedules layout and draining runs it; the counts below are measured from
    // the number settled here.
    dispatch::mainloop::drain();
    const int settled = view->passes;
    EXPECT_GE(settled, 1);

    // Neither setNeedsLayout nor the resize lays out at once, and the two requests together give
    // exactly one pass on the next drain.
    view->setNeedsLayout();
    view->setFrame(Rect::make(0, 0, 200, 200));
    EXPECT_EQ(view->passes, settled) << "deferred";
    dispatch::mainloop::drain();
    EXPECT_EQ(view->passes, settled + 1);

    view->setFrame(Rect::make(10, 10, 200, 200));
    dispatch::mainloop::drain();
    EXPECT_EQ(view->passes, settled + 1) << "moving without resizing needs no layout";

    // layoutIfNeeded runs a pending pass at once, and a second call with nothing pending runs
    // none.
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->passes, settled + 2);
    view->layoutIfNeeded();
    EXPECT_EQ(view->passes, settled + 2);
}

TEST(View, SafeAreaInsetsComeFromTheWindowWhereTheViewOverlapsThem) {
    auto window = ui::Window::make(Rect::make(0, 0, 390, 844));
    window->setWindowSafeAreaInsets({47, 0, 34, 0});
    auto full = ui::View::make(window->bounds());
    auto middle = ui::View::make(Rect::make(0, 100, 390, 600));
    auto nearTop = ui::View::make(Rect::make(0, 20, 390, 100));
    window->addSubview(full);
    window->addSubview(middle);
    window->addSubview(nearTop);
    // The 47 inset is at the top and the 34 at the bottom of the 844 height. full covers both;
    // middle spans y 100..700, clear of 0..47 and 810..844; nearTop spans 20..120 and keeps 47 −
    // 20 = 27 of the top inset. A view in no window gets none.
    EXPECT_EQ(full->safeAreaInsets(), (graphics::EdgeInsets{47, 0, 34, 0}));
    EXPECT_EQ(middle->safeAreaInsets(), (graphics::EdgeInsets{}));
    EXPECT_EQ(nearTop->safeAreaInsets(), (graphics::EdgeInsets{27, 0, 0, 0}));
    EXPECT_EQ(ui::View::make()->safeAreaInsets(), (graphics::EdgeInsets{}));
}

TEST(View, FindsViewsByTagAndIdentifier) {
    auto root = ui::View::make();
    auto child = ui::View::make();
    auto grandchild = ui::View::make();
    root->addSubview(child);
    child->addSubview(grandchild);
    grandchild->tag = 7;
    grandchild->accessibilityIdentifier = "deleteView";
    // Both searches reach the grandchild two levels down; an unmatched identifier yields null.
    EXPECT_EQ(root->viewWithTag(7), grandchild);
    EXPECT_EQ(root->viewWithIdentifier("deleteView"), grandchild);
    EXPECT_EQ(root->viewWithIdentifier("other"), nullptr);
}

TEST(ImageView, KeepsItsAnimationRepeatCountAcrossImages) {
    auto view = ui::ImageView::make();
    // The repeat count stays as set while setImage changes the picture or clears it with nullptr.
    EXPECT_EQ(view->animationRepeatCount, 0) << "repeats without end unless told";
    view->animationRepeatCount = 50;
    view->setImage(graphics::Image::make(1, 1, {255, 0, 0, 255}));
    view->setImage(nullptr);
    EXPECT_EQ(view->animationRepeatCount, 50);
}

} // namespace
