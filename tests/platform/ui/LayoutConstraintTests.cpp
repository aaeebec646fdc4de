/*
 * Checks the constraint solver against a 390x844 window whose safe area is inset 47 at the top and
 * 34 at the bottom. Layout runs when the main loop drains or on layoutIfNeeded. Changing a
 * constant marks the view as needing layout. A frame change made inside View::animate is recorded
 * as a bounds animation on the view's layer.
 */
#include "dispatch/MainLoop.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using graphics::Rect;

// Each test gets a fresh window and a root view filling it. SetUp sets the window's safe-area
// insets before adding the root.
class ConstraintTest : public ::testing::Test {
protected:
    std::shared_ptr<ui::Window> window = ui::Window::make(Rect::make(0, 0, 390, 844));
    std::shared_ptr<ui::View> root = ui::View::make(Rect::make(0, 0, 390, 844));

    void SetUp() override {
        window->setWindowSafeAreaInsets({47, 0, 34, 0});
        window->addSubview(root);
    }
};

// The safe area spans 844 - 47 - 34 = 763 points starting at y 47, so the pinned child's frame is
// 0,47,390,763.
TEST_F(ConstraintTest, PinsAViewToTheSafeAreaOfItsContainer) {
    auto child = ui::View::make();
    child->translatesAutoresizingMaskIntoConstraints = false;
    root->addSubview(child);
    const auto guide = root->safeAreaLayoutGuide();
    ui::LayoutConstraint::activate({
        child->topAnchor().constraintEqualTo(guide.topAnchor()),
        child->leftAnchor().constraintEqualTo(guide.leftAnchor()),
        child->bottomAnchor().constraintEqualTo(guide.bottomAnchor()),
        child->rightAnchor().constraintEqualTo(guide.rightAnchor()),
    });
    EXPECT_EQ(child->constraints().size(), 4u);
    // The frame is checked only after draining the main loop, which runs the pending layout.
    dispatch::mainloop::drain();
    EXPECT_EQ(child->frame(), Rect::make(0, 47, 390, 763));
}

// Width is 390 x 0.5 + 10 = 205, so centring at x 195 gives minX 92.5. Centre y is 422 - 20 = 402,
// so the 300-tall player starts at 252. The title's bottom sits 18 above the safe-area bottom at
// 810, ending at 792.
TEST_F(ConstraintTest, SolvesSizesCentresMultipliersAndOppositeSides) {
    auto player = ui::View::make();
    auto title = ui::Label::make();
    title->setText("Title");
    root->addSubview(player);
    root->addSubview(title);
    // Kept in a variable so the test can later change its constant and deactivate it.
    auto height = player->heightAnchor().constraintEqualToConstant(300);
    ui::LayoutConstraint::activate({
        player->widthAnchor().constraintEqualTo(root->widthAnchor(), 0.5, 10),
        height,
        player->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        player->centerYAnchor().constraintEqualTo(root->centerYAnchor(), -20),
        // The superview's side first: the label is placed from the second anchor.
        root->safeAreaLayoutGuide().bottomAnchor().constraintEqualTo(title->bottomAnchor(), 18),
        title->leadingAnchor().constraintEqualTo(player->leadingAnchor()),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(player->frame(), Rect::make(92.5, 252, 205, 300));
    const auto titleFrame = title->frame();
    EXPECT_EQ(titleFrame.minX(), 92.5);
    EXPECT_DOUBLE_EQ(titleFrame.maxY(), 844 - 34 - 18);
    EXPECT_EQ(titleFrame.size, title->intrinsicContentSize()) << "open sizes are intrinsic";

    height->setConstant(100);
    EXPECT_TRUE(root->needsLayout());
    root->layoutIfNeeded();
    EXPECT_EQ(player->frame().height(), 100);

    // Once the height constraint is inactive, nothing sets the height, so the 10 set by setFrame
    // survives the next layout.
    ui::LayoutConstraint::deactivate({height});
    EXPECT_FALSE(height->isActive());
    player->setFrame(Rect::make(0, 0, 10, 10));
    root->layoutIfNeeded();
    EXPECT_EQ(player->frame().height(), 10) << "no longer constrained";
}

TEST_F(ConstraintTest, ChangingAConstantInsideAnAnimationRecordsTheFrameChange) {
    auto player = ui::View::make(Rect::make(0, 0, 390, 200));
    root->addSubview(player);
    auto height = player->heightAnchor().constraintEqualToConstant(200);
    ui::LayoutConstraint::activate({height,
                                    player->topAnchor().constraintEqualTo(root->topAnchor()),
                                    player->leftAnchor().constraintEqualTo(root->leftAnchor()),
                                    player->widthAnchor().constraintEqualTo(root->widthAnchor())});
    root->layoutIfNeeded();
    ASSERT_TRUE(player->layer()->animationKeys().empty());

    // The constant change and the layout pass both run inside the block. The resulting frame
    // change is recorded under the key bounds, going from height 200 to 400 over 0.15 seconds.
    ui::View::animate(0.15, [&] {
        height->setConstant(400);
        root->layoutIfNeeded();
    });
    EXPECT_EQ(player->frame().height(), 400);
    auto resize =
        std::dynamic_pointer_cast<ui::BasicAnimation>(player->layer()->animation("bounds"));
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(std::get<Rect>(*resize->fromValue).height(), 200);
    EXPECT_EQ(std::get<Rect>(*resize->toValue).height(), 400);
    EXPECT_EQ(resize->timing.duration, 0.15);
}

} // namespace
