/*
 * Exercises the detail screen's cells as they are built from a scene and as they are built in
 * code. `CommentRow` assembles a comment cell the way its scene does: it adds subviews to the
 * content view and connects outlets by name, and then `awakeFromNib` styles it. The comment cell's
 * styling is queued on the main queue, so cases call `dispatch::mainloop::drain` to run it, while
 * the actions cell styles at once. Other cases drive the actions cell's two buttons through a real
 * window and input driver. They also follow the content cell's reuse order, check that code
 * initialisers leave outlets empty and unstyled, that one code initialiser stops the program, and
 * how the related row treats an answer for a row that is gone.
 */
#include "Varnelo/detail/CommentsTableViewCell.h"
#include "Varnelo/detail/GifActionsCollectionViewCell.h"
#include "Varnelo/detail/GifContentTableViewCell.h"
#include "Varnelo/detail/GifTagsCollectionViewCell.h"
#include "Varnelo/detail/RelatedGifsCollectionViewCell.h"
#include "Varnelo/detail/RelatedGifsTableViewCell.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Console.h"
#include "media/PlayerItem.h"
#include "services/ProgressOverlay.h"
#include "ui/InputDriver.h"
#include "ui/Window.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using graphics::Rect;
using varnelo::CommentsTableViewCell;
using varnelo::GifActionsCollectionViewCell;
using varnelo::GifContentTableViewCell;
using varnelo::RelatedGifsTableViewCell;

// Long enough to need more than two lines of a 280-point label at the 14-point system font, so it
// is the cut-off text in every case that uses it.
const std::string longComment =
    "A comment that goes on well past two lines of its label, so that the label has to cut it "
    "off and the reader needs the button to see the rest of what was said about the loop.";

// A comment row as its scene builds it: a 40-point picture and a two-line comment label.
struct CommentRow {
    // Passed in when a case needs outlets on a cell made another way, for example by a code
    // initialiser.
    std::shared_ptr<CommentsTableViewCell> cell;
    // A 40-point square, so circular styling gives a corner radius of 20.
    std::shared_ptr<ui::ImageView> thumbnail = ui::ImageView::make(Rect::make(16, 12, 40, 40));
    // 36 points high for the two lines the constructor allows.
    std::shared_ptr<ui::Label> comment = ui::Label::make(Rect::make(72, 32, 280, 36));
    std::shared_ptr<ui::Button> readMore = ui::Button::make(ui::Button::Type::system);

    explicit CommentRow(std::optional<std::string> text,
                        std::shared_ptr<CommentsTableViewCell> made = CommentsTableViewCell::make())
        : cell(std::move(made)) {
        // Font and line count are set before the text, so any measuring of the text uses them.
        comment->setFont(ui::Font::systemFont(14));
        comment->setNumberOfLines(2);
        comment->setText(std::move(text));
        // 0.5 is neither value styling sets (0 or 1), so it marks the button as not yet styled.
        readMore->setAlpha(0.5);
        for (const auto& view :
             std::vector<std::shared_ptr<ui::View>>{thumbnail, comment, readMore})
            cell->contentView()->addSubview(view);
        // Only the named outlets are connected; the cell's other outlets stay empty.
        cell->connect(
            {.userThumbnail = thumbnail, .readMoreBtn = readMore, .userComment = comment});
    }
};

// The button is fully shown only when the text does not fit in two lines; missing text counts as
// fitting.
TEST(CommentsCell, ReadMoreShowsOnlyForACommentCutOffInItsLabel) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        double alpha;
    };
    const Case cases[] = {
        {"fits", "Nice loop!", 0},
        {"cut off", longComment, 1},
        {"no text", std::nullopt, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        CommentRow row(testCase.text);
        row.cell->awakeFromNib();
        // Right after `awakeFromNib` nothing has changed yet.
        EXPECT_EQ(row.readMore->alpha(), 0.5) << "styling waits for a later main-queue turn";
        EXPECT_EQ(row.thumbnail->layer()->cornerRadius(), 0);
        // Running the queued work applies the alpha and turns the 40-point thumbnail into a circle
        // with radius 20.
        dispatch::mainloop::drain();
        EXPECT_EQ(row.readMore->alpha(), testCase.alpha);
        EXPECT_EQ(row.thumbnail->layer()->cornerRadius(), 20);
        EXPECT_TRUE(row.thumbnail->layer()->masksToBounds());

        // Styled once: a later change of the text changes nothing.
        row.comment->setText(testCase.alpha == 1 ? "Short now" : longComment);
        dispatch::mainloop::drain();
        EXPECT_EQ(row.readMore->alpha(), testCase.alpha);
    }
}

// The queued styling holds the cell strongly: once `row` is gone the cell lives on until the queue
// runs and drops that last reference.
TEST(CommentsCell, TheQueuedStylingKeepsTheCellAlive) {
    std::weak_ptr<CommentsTableViewCell> weak;
    {
        CommentRow row(longComment);
        weak = row.cell;
        row.cell->awakeFromNib();
    }
    EXPECT_FALSE(weak.expired());
    dispatch::mainloop::drain();
    EXPECT_TRUE(weak.expired());
}

// Radius is half the picture's height: 44 gives 22 (a circle), and a 120 by 40 picture gets 20
// (semicircular ends).
TEST(DetailCells, PicturesBecomeCirclesOrGetSemicircularEnds) {
    struct Case {
        const char* name;
        graphics::Size size;
        double radius;
    };
    const Case cases[] = {{"square", {44, 44}, 22}, {"wide", {120, 40}, 20}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto frame = Rect::make(0, 0, testCase.size.width, testCase.size.height);

        auto actions = GifActionsCollectionViewCell::make(Rect::make(0, 0, 390, 72));
        auto picture = ui::ImageView::make(frame);
        actions->contentView()->addSubview(picture);
        actions->connect({.userImage = picture});
        actions->awakeFromNib();
        // The actions cell rounds its picture inside `awakeFromNib` itself, with no queue turn.
        EXPECT_EQ(picture->layer()->cornerRadius(), testCase.radius);
        EXPECT_TRUE(picture->layer()->masksToBounds());

        CommentRow comment(std::nullopt);
        comment.thumbnail->setFrame(frame);
        comment.cell->awakeFromNib();
        // The comment cell rounds only once its queued styling runs.
        dispatch::mainloop::drain();
        EXPECT_EQ(comment.thumbnail->layer()->cornerRadius(), testCase.radius);
        EXPECT_TRUE(comment.thumbnail->layer()->masksToBounds());
    }
}

// An actions cell in a window with its two buttons connected as its scene connects them.
class ActionsCell : public ::testing::Test {
protected:
    // Makes the two custom buttons at x 200 and 260 and sends each one's touch-up to the cell's
    // action, as the scene connects them; each pointer in the tuple is the fixture member to fill.
    void SetUp() override {
        for (auto& [button, action, left] :
             {std::tuple{&share, GifActionsCollectionViewCell::shareAction, 200.0},
              std::tuple{&love, GifActionsCollectionViewCell::loveAction, 260.0}}) {
            *button = ui::Button::make(ui::Button::Type::custom, Rect::make(left, 18, 36, 36));
            (*button)->addTarget(cell, action, ui::ControlEvent::touchUpInside);
            cell->contentView()->addSubview(*button);
        }
        // Showing and laying out the window lets the driver hit-test the buttons at their real
        // places, 100 points down with the cell.
        window->addSubview(cell);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }

    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<GifActionsCollectionViewCell> cell =
        GifActionsCollectionViewCell::make(Rect::make(0, 100, 390, 72));
    std::shared_ptr<ui::Button> share;
    std::shared_ptr<ui::Button> love;
    // Declared after `window`, so the window is made first and the driver is handed it.
    ui::InputDriver driver{window};
};

TEST_F(ActionsCell, EachTapCallsItsHandlerOnceAndNothingWhenUnset) {
    // Taps with no handler set must still reach the buttons; the driver's dump is printed if they
    // do not.
    ASSERT_TRUE(driver.tap(*share)) << driver.dump();
    ASSERT_TRUE(driver.tap(*love)) << driver.dump();

    int shares = 0;
    int loves = 0;
    cell->shareBtnHandler = [&] { ++shares; };
    cell->loveBtnHandler = [&] { ++loves; };
    driver.tap(*share);
    EXPECT_EQ(shares, 1);
    EXPECT_EQ(loves, 0);
    driver.tap(*love);
    driver.tap(*love);
    EXPECT_EQ(shares, 1);
    EXPECT_EQ(loves, 2);
}

// The handler replaces itself mid-call, yet its own captured marker is still readable afterwards;
// the next tap reaches the replacement.
TEST_F(ActionsCell, AHandlerThatReplacesItselfFinishesItsCall) {
    int calls = 0;
    std::string seen;
    cell->shareBtnHandler = [&, marker = std::string("first")] {
        cell->shareBtnHandler = [&] { ++calls; };
        seen = marker;
    };
    driver.tap(*share);
    EXPECT_EQ(seen, "first");
    driver.tap(*share);
    EXPECT_EQ(calls, 1);
}

TEST(ContentCell, ReuseStopsTheMovieAndEndsTheObservationBeforeTheBaseReuse) {
    auto cell = GifContentTableViewCell::make();
    auto player = varnelo::GifPlayerView::make(Rect::make(0, 0, 320, 200));
    auto title = ui::Label::make();
    title->setText("Kept");
    cell->contentView()->addSubview(player);
    cell->contentView()->addSubview(title);
    cell->connect({.gifPlayer = player, .gifTitle = title});
    // The item is made inside a lambda so that the player holds its only strong reference, and
    // `item` expires once the player lets it go.
    std::weak_ptr<media::PlayerItem> item = [&] {
        auto playing = media::PlayerItem::make(foundation::Url::fileUrl("/nonexistent/a.mp4"));
        player->player()->replaceCurrentItem(playing);
        return playing;
    }();
    cell->setSelected(true, false);
    std::optional<bool> selectedWhenObservationEnded;
    // The observation's end callback records whether the cell was still selected at that moment.
    player->setObserver(
        foundation::Observation([&] { selectedWhenObservationEnded = cell->isSelected(); }));

    cell->prepareForReuse();
    EXPECT_FALSE(player->player()->currentItem());
    // The release may come on a later main-loop turn, so the loop runs until the weak pointer
    // expires.
    EXPECT_TRUE(dispatch::mainloop::runUntil([&] { return item.expired(); }, 10.0))
        << "the item is released";
    EXPECT_FALSE(player->observer().isValid());
    // Still selected when the observation ended: the movie is stopped before the base reuse clears
    // the selection.
    EXPECT_EQ(selectedWhenObservationEnded, true) << "the player stops before the base reuse";
    EXPECT_FALSE(cell->isSelected());
    // Reuse leaves the title's text alone.
    EXPECT_EQ(title->text(), "Kept");
}

TEST(DetailCells, CodeInitialisersBuildEmptyUnstyledCells) {
    auto tags = varnelo::GifTagsCollectionViewCell::make(Rect::make(0, 0, 390, 56));
    EXPECT_FALSE(tags->collectionView());
    EXPECT_EQ(tags->frame(), Rect::make(0, 0, 390, 56));

    auto actions = GifActionsCollectionViewCell::make(Rect::make(0, 0, 390, 72));
    EXPECT_FALSE(actions->usernameLabel());
    EXPECT_FALSE(actions->userImage());
    EXPECT_FALSE(actions->containerView());
    EXPECT_FALSE(actions->shareBtnHandler);
    EXPECT_FALSE(actions->loveBtnHandler);
    // A tap without a handler does nothing; with handlers set, each calls its own.
    actions->shareBtnDidTap();
    actions->loveBtnDidTap();
    EXPECT_FALSE(actions->shareBtnHandler);
    EXPECT_FALSE(actions->loveBtnHandler);
    std::vector<std::string> calls;
    actions->shareBtnHandler = [&] { calls.emplace_back("share"); };
    actions->loveBtnHandler = [&] { calls.emplace_back("love"); };
    actions->loveBtnDidTap();
    actions->shareBtnDidTap();
    EXPECT_EQ(calls, (std::vector<std::string>{"love", "share"}));

    auto comments = CommentsTableViewCell::make(ui::TableViewCellStyle::subtitle, "Comment");
    EXPECT_EQ(comments->style(), ui::TableViewCellStyle::subtitle);
    EXPECT_EQ(comments->reuseIdentifier(), "Comment");
    // Each entry is true only when that outlet is empty.
    for (const bool absent :
         {!comments->userThumbnail(), !comments->userName(), !comments->commentTimeStamp(),
          !comments->readMoreBtn(), !comments->userComment()})
        EXPECT_TRUE(absent);

    // Only waking from a scene styles a cell: outlets connected to a cell made in code stay as
    // they are, also once the main queue has run.
    auto picture = ui::ImageView::make(Rect::make(0, 0, 44, 44));
    actions->contentView()->addSubview(picture);
    actions->connect({.userImage = picture});
    // Connecting outlets to a code-made cell and running the queue leaves radius 0, no masking and
    // the 0.5 marker alpha.
    const CommentRow row(longComment, comments);
    dispatch::mainloop::drain();
    for (const auto& layer : {picture->layer(), row.thumbnail->layer()}) {
        EXPECT_EQ(layer->cornerRadius(), 0);
        EXPECT_FALSE(layer->masksToBounds());
    }
    EXPECT_EQ(row.readMore->alpha(), 0.5);

    auto content = GifContentTableViewCell::make(ui::TableViewCellStyle::value1, "Content");
    EXPECT_EQ(content->style(), ui::TableViewCellStyle::value1);
    EXPECT_EQ(content->reuseIdentifier(), "Content");
    EXPECT_FALSE(content->gifPlayer());
    EXPECT_FALSE(content->gifTitle());
    // Without a player, reuse still runs the base behaviour.
    content->setSelected(true, false);
    content->prepareForReuse();
    EXPECT_FALSE(content->isSelected());

    auto preview = varnelo::RelatedGifsCollectionViewCell::make(Rect::make(0, 0, 100, 100));
    EXPECT_FALSE(preview->gifPlayer());

    auto relatedRow = RelatedGifsTableViewCell::make();
    EXPECT_FALSE(relatedRow->collectionView());
    EXPECT_FALSE(relatedRow->relatedGifs());
    EXPECT_FALSE(relatedRow->relatedGifDidTap);
}

TEST(RelatedRowDeathTest, MakingTheRowInCodeStopsTheProgram) {
    // The threadsafe style re-runs the test binary for the child, as googletest advises when
    // threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RelatedGifsTableViewCell::makeWithStyle(ui::TableViewCellStyle::defaultStyle, "x"),
                 "Use of unimplemented initializer 'init\\(style:reuseIdentifier:\\)' for class "
                 "'Varnelo\\.RelatedGifsTableViewCell'");
}

// An answer for a row that is gone stores nothing: its error is printed and the overlay the row
// showed is lifted at once.
TEST(RelatedRowAnswer, ForAGoneRowPrintsTheErrorAndLiftsTheRowsOverlay) {
    auto window = ui::Window::make();
    window->makeKeyAndVisible();
    // The overlay is shared by the whole program, so each case must leave it hidden and fully
    // faded before the next one shows it.
    const auto& overlay = services::ProgressOverlay::shared();
    const foundation::Error error{"test", 1, "the answer failed"};
    const varnelo::GifContent page{.data = std::vector<varnelo::Content>{{.id = "a"}}};
    struct Case {
        const char* name;
        std::optional<varnelo::GifContent> page;
        std::optional<foundation::Error> error;
    };
    const Case cases[] = {
        {"a page", page, std::nullopt},
        {"an error", std::nullopt, error},
        {"nothing", std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        foundation::Console::Capture console;
        // Shown and drained first, so the case starts from a visible overlay.
        const auto shown = overlay->show("Loading...");
        dispatch::mainloop::drain();
        ASSERT_TRUE(overlay->state().isVisible);
        // An empty first argument is passed because the row is gone; page, error or neither, the
        // overlay must be lifted.
        RelatedGifsTableViewCell::handleAnswer({}, shown, testCase.page, testCase.error);
        dispatch::mainloop::drain();
        EXPECT_FALSE(overlay->state().isVisible);
        // Exactly one printed line, the error's description, and only in the error case; a page
        // prints nothing.
        EXPECT_EQ(console.lines(), testCase.error ? std::vector<std::string>{error.description}
                                                  : std::vector<std::string>{});
        // Waits a little past the fade so the next case's `show` starts from a finished fade.
        dispatch::advance(services::ProgressOverlay::fadeDuration + 0.01);
    }
}

} // namespace
