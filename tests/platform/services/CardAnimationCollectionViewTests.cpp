/*
 * Tests a collection view that scales and fades each visible card according to how far the card's
 * centre lies from the middle of the visible bounds. The fixture lays out two sections of four 300
 * by 260 cards under pinned 50-point headers in a visible window. It then runs a layout pass so
 * that cells exist before the tests look them up. A settings struct picks the effect, the minimum
 * factor and the falloff curve. animateVisibleCells or animateCell applies the factor to a cell's
 * alpha and transform, and the cell keeps the factor as cardFactor until prepareForReuse resets
 * it.
 */
#include "dispatch/MainLoop.h"
#include "services/CardAnimationCell.h"
#include "services/CardAnimationCollectionView.h"
#include "ui/InputDriver.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using services::CardAnimationCell;
using services::CardAnimationCollectionView;
using services::CardAnimationEffect;
using services::CardAnimationFalloff;

// Two sections of cards under headers, as the card screen shows them.
class Cards : public ui::CollectionViewDataSource {
public:
    int numberOfSections(ui::CollectionView&) override { return 2; }
    int numberOfItemsInSection(ui::CollectionView&, int) override { return 4; }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& path) override {
        // Every item uses the "card" identifier registered in SetUp, so each cell is a
        // CardAnimationCell.
        return view.dequeueReusableCell("card", path);
    }
    std::shared_ptr<ui::CollectionReusableView>
    viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                      const ui::IndexPath& path) override {
        return view.dequeueReusableSupplementaryView(kind, "header", path);
    }
};

class CardAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        view = CardAnimationCollectionView::make(window->bounds());
        view->registerClass<CardAnimationCell>("card");
        view->registerSupplementaryView(ui::elementKindSectionHeader, "header",
                                        [] { return ui::CollectionReusableView::make(); });
        auto layout = view->flowLayout();
        layout->itemSize = {300, 260};
        layout->headerReferenceSize = {390, 50};
        layout->sectionHeadersPinToVisibleBounds = true;
        view->setDataSource(cards);
        window->addSubview(view);
        window->makeKeyAndVisible();
        view->layoutIfNeeded();
    }

    // Casts the cell at (item, section) back to the card type so tests can read its factor.
    std::shared_ptr<CardAnimationCell> card(int item, int section = 0) const {
        return std::dynamic_pointer_cast<CardAnimationCell>(
            view->cellForItem(ui::IndexPath::make(item, section)));
    }

    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<Cards> cards = std::make_shared<Cards>();
    std::shared_ptr<CardAnimationCollectionView> view;
};

TEST_F(CardAnimation, CardsShrinkAndFadeAwayFromTheCentreDownToTheSetting) {
    // Linear falloff drops from 1 at the centre to 0.82 at half the view height or beyond. A card
    // three quarters of the way to that distance gets 1 − 0.18 × 0.75 = 0.865.
    view->animationSettings = {.effect = CardAnimationEffect::scaleAndFade,
                               .minimumScale = 0.82,
                               .falloff = CardAnimationFalloff::linear};
    view->animateVisibleCells();

    const auto visible = view->visibleCells();
    ASSERT_GE(visible.size(), 3u);
    for (const auto& cell : visible) {
        const auto& animated = dynamic_cast<CardAnimationCell&>(*cell);
        const double distance = std::abs(cell->center().y - view->bounds().midY());
        // The expected factor is computed independently here. The distance is capped at half the
        // bounds height, so far cards sit exactly at the minimum; the same factor must drive alpha
        // and both scale entries of the transform.
        const double expected = 1 - 0.18 * std::min(1.0, distance / (view->bounds().height() / 2));
        EXPECT_NEAR(animated.cardFactor(), expected, 1e-9);
        EXPECT_NEAR(cell->alpha(), expected, 1e-9);
        EXPECT_NEAR(cell->transform().a, expected, 1e-9);
        EXPECT_NEAR(cell->transform().d, expected, 1e-9);
        EXPECT_GE(animated.cardFactor(), 0.82);
    }
    // The first card's centre is above the middle of the screen, the far ones at the minimum.
    EXPECT_LT(card(0)->cardFactor(), 1);
    EXPECT_GT(card(1)->cardFactor(), card(0)->cardFactor());
}

TEST_F(CardAnimation, EachEffectChangesOnlyWhatItNames) {
    struct Case {
        const char* name;
        CardAnimationEffect effect;
        bool scales;
        bool fades;
    };
    const Case cases[] = {
        {"none", CardAnimationEffect::none, false, false},
        {"scale", CardAnimationEffect::scale, true, false},
        {"fade", CardAnimationEffect::fade, false, true},
        {"both", CardAnimationEffect::scaleAndFade, true, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A minimum of 0.5 makes any applied change large enough to see on card 0, which is off
        // centre.
        view->animationSettings = {.effect = testCase.effect, .minimumScale = 0.5};
        const auto first = card(0);
        view->animateCell(*first);
        // A non-identity transform means scaling was applied, and alpha below 1 means fading was.
        EXPECT_EQ(first->transform() != graphics::AffineTransform::identity(), testCase.scales);
        EXPECT_EQ(first->alpha() < 1, testCase.fades);
    }
}

TEST_F(CardAnimation, EaseOutGrowsFasterNearTheCentre) {
    view->animationSettings = {.effect = CardAnimationEffect::scale, .minimumScale = 0.82};
    // cardFactor(cell) computes the factor from the current settings without applying it, so both
    // curves are compared at the same card position.
    const double linear = view->cardFactor(*card(0));
    view->animationSettings.falloff = CardAnimationFalloff::easeOut;
    const double eased = view->cardFactor(*card(0));
    // At the same off-centre distance, easeOut yields a smaller factor than linear, yet it still
    // respects the minimum.
    EXPECT_LT(eased, linear);
    EXPECT_GE(eased, 0.82);
}

TEST_F(CardAnimation, ScrollingMovesTheEffectAndHeadersStayPinned) {
    view->animationSettings = {.effect = CardAnimationEffect::scaleAndFade, .minimumScale = 0.82};
    view->animateVisibleCells();
    const double before = card(1)->cardFactor();

    ui::InputDriver driver(window);
    // Dragging the finger up 300 points scrolls the content. The test then re-runs
    // animateVisibleCells so the factors follow the new offset.
    driver.drag({195, 600}, {195, 300});
    view->layoutIfNeeded();
    view->animateVisibleCells();
    ASSERT_GT(view->contentOffset().y, 0);
    EXPECT_NE(card(1)->cardFactor(), before);

    const auto header =
        view->supplementaryView(ui::elementKindSectionHeader, ui::IndexPath::make(0, 0));
    ASSERT_TRUE(header);
    // A pinned header's top edge follows the content offset, keeping it at the top of the visible
    // bounds.
    EXPECT_EQ(header->frame().minY(), view->contentOffset().y);
}

TEST_F(CardAnimation, AReusedCardStartsFromTheLayoutsValues) {
    auto reused = CardAnimationCell::make();
    // Puts a half-size, faded state on a cell outside any collection view, then checks that
    // prepareForReuse returns its factor, alpha and transform to neutral values.
    reused->applyCardAnimation(CardAnimationEffect::scaleAndFade, 0.5);
    reused->prepareForReuse();
    EXPECT_EQ(reused->cardFactor(), 1);
    EXPECT_EQ(reused->alpha(), 1);
    EXPECT_EQ(reused->transform(), graphics::AffineTransform::identity());
}

} // namespace
