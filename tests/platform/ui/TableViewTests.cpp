/*
 * Tests a table view through a fixture that fills one section with generated terms, reloads it and
 * drains the main loop so queued work has run before any check. Terms acts as both data source and
 * delegate: it dequeues cells registered under "Term" and appends each callback it receives to a
 * log, which tests compare against expected sequences. Later tests give the table fixed, prebuilt
 * rows with their own heights, which are woken once and never reused. The last test checks how a
 * default cell places its image and text.
 */
#include "dispatch/MainLoop.h"
#include "ui/InputDriver.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using graphics::Rect;
using ui::IndexPath;

// Terms in one section under an optional title; logs what the table tells.
class Terms : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Backing rows for the single section; cellForRowAt indexes this by row, so the table may only
    // ask for rows below the count returned by numberOfRowsInSection.
    std::vector<std::string> terms;
    std::optional<std::string> title;
    // Callbacks in arrival order; tests compare it whole, or clear it just before the step they
    // check.
    std::vector<std::string> log;
    int prepared = 0;

    int numberOfRowsInSection(ui::TableView&, int) override {
        return static_cast<int>(terms.size());
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table,
                                                    const IndexPath& path) override {
        // Dequeues by the identifier that SetUp registers, so every row gets a reused cell or a
        // new TableViewCell.
        auto cell = table.dequeueReusableCell("Term", path);
        cell->textLabel()->setText(terms[static_cast<size_t>(path.row())]);
        return cell;
    }
    // An empty optional means the section gets no header view; ASectionWithoutTitleHasNoHeader
    // depends on that.
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int) override {
        return title;
    }
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const IndexPath&) override {
        // A label with no text logs as an empty name.
        log.push_back("show " + cell.textLabel()->text().value_or(""));
    }
    void didEndDisplayingCell(ui::TableView&, ui::TableViewCell& cell, const IndexPath&) override {
        log.push_back("hide " + cell.textLabel()->text().value_or(""));
    }
    // Logs the section and the header's title, or ? for a view of another kind, then recolours the
    // label so the first test can see that the delegate reached the header view the table keeps.
    void willDisplayHeaderView(ui::TableView&, ui::View& header, int section) override {
        auto titled = dynamic_cast<ui::TableViewHeaderFooterView*>(&header);
        log.push_back("header " + std::to_string(section) + " " +
                      (titled ? titled->textLabel()->text().value_or("") : "?"));
        titled->textLabel()->textColor = graphics::Color::red();
    }
    void didSelectRowAt(ui::TableView&, const IndexPath& path) override {
        log.push_back("select " + std::to_string(path.row()));
    }
    // Logged so the scroll test can check that the drag is announced before any row is shown or
    // hidden.
    void scrollViewWillBeginDragging(ui::ScrollView&) override { log.push_back("dragging"); }
};

class TableViewTest : public ::testing::Test {
protected:
    std::shared_ptr<ui::Window> window = ui::Window::make();
    // 440 points tall: with a 28-point header and 44-point rows, exactly ten rows fit under a
    // title.
    std::shared_ptr<ui::TableView> table = ui::TableView::make(Rect::make(0, 0, 390, 440));
    std::shared_ptr<Terms> terms = std::make_shared<Terms>();

    // The cell class and both roles are set before the table enters a visible window, so its first
    // layout already has data.
    void SetUp() override {
        table->registerClass<ui::TableViewCell>("Term");
        table->setDataSource(terms);
        table->setDelegate(terms);
        window->addSubview(table);
        window->makeKeyAndVisible();
    }

    // Rebuilds the terms as t0 to t(count-1) and sets or clears the title, then reloads and drains
    // the main loop so the reload's work has finished when the caller checks.
    void show(int count, std::optional<std::string> title = std::nullopt) {
        terms->terms.clear();
        for (int term = 0; term < count; ++term)
            terms->terms.push_back("t" + std::to_string(term));
        terms->title = std::move(title);
        table->reloadData();
        dispatch::mainloop::drain();
    }
};

TEST_F(TableViewTest, ShowsRowsUnderATitledHeaderInOrder) {
    show(20, "Popular searches");
    // 28 for the header, then 44 a row: rows 0 to 9 meet the 440 points.
    std::vector<std::string> expected{"header 0 Popular searches"};
    for (int row = 0; row < 10; ++row)
        expected.push_back("show t" + std::to_string(row));
    EXPECT_EQ(terms->log, expected);
    // Row 1 starts below the header and row 0: 28 + 1 * 44 = 72.
    EXPECT_EQ(table->cellForRow({0, 1})->frame(), Rect::make(0, 72, 390, 44));
    // Content height covers all 20 rows, not only the visible ones: 28 + 880 = 908.
    EXPECT_EQ(table->contentSize().height, 28 + 20 * 44);
    const auto header =
        std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(table->headerView(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->textColor, graphics::Color::red());
}

TEST_F(TableViewTest, ASectionWithoutTitleHasNoHeader) {
    show(2);
    EXPECT_EQ(terms->log, (std::vector<std::string>{"show t0", "show t1"}));
    EXPECT_FALSE(table->headerView(0));
    // With no header, row 0 starts at the very top.
    EXPECT_EQ(table->cellForRow({0, 0})->frame().origin.y, 0);
}

TEST_F(TableViewTest, ReusesRowsThatScrollAwayAndKeepsThePlainHeaderOnTop) {
    show(50, "Popular searches");
    const auto first = table->cellForRow({0, 0});
    terms->log.clear();
    // Scrolls down by one full table height.
    table->scrollBy({0, 440}, 10);
    EXPECT_EQ(terms->log.front(), "dragging");
    // The first cell is still a subview of the table, so it left row 0 and was dequeued for a row
    // further down rather than dropped.
    EXPECT_EQ(first->superview(), table) << "reused for a row further down";
    EXPECT_NE(first->textLabel()->text(), "t0");
    // A plain-style header stays pinned: at content offset 440 its y equals the offset, and as the
    // last subview it draws above the rows.
    EXPECT_EQ(table->headerView(0)->frame().origin.y, 440) << "pinned at the top";
    EXPECT_EQ(table->subviews().back(), table->headerView(0));
}

TEST_F(TableViewTest, TapSelectsARowAndTheNextTapMovesTheSelection) {
    show(5);
    ui::InputDriver driver(window);
    // Row 2 is selected first so the next tap shows the selection moving rather than being added.
    EXPECT_TRUE(driver.tap(*table->cellForRow({0, 2})));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    driver.tap(*table->cellForRow({0, 4}));
    EXPECT_FALSE(table->cellForRow({0, 2})->isSelected());
    // Only one row stays selected: the tap on row 4 cleared row 2.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    EXPECT_EQ(terms->log.back(), "select 4");
}

// A scene-built row that counts how it is woken and reused, with a subview that counts too.
class CountedCell : public ui::TableViewCell {
public:
    // Uses the default style and the given reuse identifier, the way a cell built from a scene is
    // made.
    explicit CountedCell(std::string identifier)
        : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, std::move(identifier)) {}
    // Calls the base class first, then counts; the static-rows test expects exactly one wake per
    // cell.
    void awakeFromNib() override {
        ui::TableViewCell::awakeFromNib();
        ++awoken;
    }
    // Counted so the static-rows test can show that its cells are never prepared for reuse.
    void prepareForReuse() override {
        ui::TableViewCell::prepareForReuse();
        ++reused;
    }
    int awoken = 0;
    int reused = 0;
};

// Placed inside a static cell's content view to check that waking the cell also wakes its
// subviews.
class CountedView : public ui::View {
public:
    void awakeFromNib() override { ++awoken; }
    int awoken = 0;
};

// Logs what the table tells of its rows, by the rows' texts.
class RowWatcher : public ui::TableViewDelegate {
public:
    std::vector<std::string> log;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const IndexPath&) override {
        log.push_back("show " + cell.textLabel()->text().value_or(""));
    }
    void didEndDisplayingCell(ui::TableView&, ui::TableViewCell& cell, const IndexPath&) override {
        log.push_back("hide " + cell.textLabel()->text().value_or(""));
    }
};

TEST(StaticTableView, ShowsTheGivenRowsAtTheirHeightsWokenOnceAndNeverReused) {
    auto window = ui::Window::make();
    // 250 points tall: with row heights 300, 200 and 100, only row 0 is in view at offset 0.
    auto table = ui::TableView::make(Rect::make(0, 0, 390, 250));
    auto watcher = std::make_shared<RowWatcher>();
    table->setDelegate(watcher);
    window->addSubview(table);
    window->makeKeyAndVisible();

    const double heights[] = {300, 200, 100};
    std::vector<std::shared_ptr<CountedCell>> cells;
    std::vector<ui::TableView::StaticRow> rows;
    auto inner = std::make_shared<CountedView>();
    for (int row = 0; row < 3; ++row) {
        auto cell = std::make_shared<CountedCell>("Static");
        cell->textLabel()->setText("s" + std::to_string(row));
        cells.push_back(cell);
        rows.push_back({cell, heights[row]});
    }
    // Added before setStaticRows, so the wake of cell 2 reaches it.
    cells[2]->contentView()->addSubview(inner);
    table->setStaticRows(rows);
    // Waking happens inside setStaticRows, before the main loop has drained.
    for (const auto& cell : cells)
        EXPECT_EQ(cell->awoken, 1) << "woken when given, before any layout";
    EXPECT_EQ(inner->awoken, 1) << "with its subviews";

    dispatch::mainloop::drain();
    EXPECT_TRUE(table->hasStaticRows());
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRows(0), 3);
    // 300 + 200 + 100 = 600.
    EXPECT_EQ(table->contentSize().height, 600);
    EXPECT_EQ(table->cellForRow({0, 0}), cells[0]);
    // Row 1 starts at 300, below the 250-point view, so it has no cell yet.
    EXPECT_FALSE(table->cellForRow({0, 1}));
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"show s0"}));

    // Away and back: each row comes back as its own cell, neither dequeued nor prepared.
    table->setContentOffset({0, 310});
    // At offset 310 the visible span is 310 to 560: row 0 (0 to 300) leaves, while row 1 (300 to
    // 500) and row 2 (500 to 600) appear.
    table->layoutIfNeeded();
    EXPECT_FALSE(cells[0]->superview());
    EXPECT_EQ(table->cellForRow({0, 1}), cells[1]);
    EXPECT_EQ(cells[1]->frame(), Rect::make(0, 300, 390, 200));
    EXPECT_EQ(cells[2]->frame(), Rect::make(0, 500, 390, 100));
    // Static rows are never queued, so a dequeue by their identifier yields nothing.
    EXPECT_FALSE(table->dequeueReusableCell("Static")) << "static rows wait in no queue";
    table->setContentOffset({0, 0});
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRow({0, 0}), cells[0]);
    // Back at offset 0 only row 0 is in view, so rows 1 and 2 are hidden and cell 0 is shown
    // again.
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"show s0", "hide s0", "show s1", "show s2",
                                                      "hide s1", "hide s2", "show s0"}));
    // Reloading keeps the same static cells; none is woken again or prepared for reuse.
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(table->cellForRow({0, 0}), cells[0]);
    for (const auto& cell : cells) {
        EXPECT_EQ(cell->awoken, 1);
        EXPECT_EQ(cell->reused, 0);
    }
    EXPECT_EQ(inner->awoken, 1);
}

TEST(TableViewCell, DefaultCellPlacesItsImageBeforeItsText) {
    auto cell = ui::TableViewCell::make();
    cell->setFrame(Rect::make(0, 0, 390, 44));
    cell->textLabel()->setText("cats");
    cell->imageView()->setImage(graphics::Image::make(20, 20, std::vector<uint8_t>(20 * 20 * 4)));
    cell->layoutIfNeeded();
    // The image sits 16 points in and is centred vertically: (44 - 20) / 2 = 12.
    EXPECT_EQ(cell->imageView()->frame(), Rect::make(16, 12, 20, 20));
    // Text starts after the image and a 16-point gap, 16 + 20 + 16 = 52, and keeps a 16-point
    // right margin: 390 - 52 - 16 = 322.
    EXPECT_EQ(cell->textLabel()->frame(), Rect::make(52, 0, 322, 44));
    EXPECT_EQ(cell->textLabel()->superview(), cell->contentView());

    auto plain = ui::TableViewCell::make();
    plain->setFrame(Rect::make(0, 0, 390, 44));
    plain->textLabel()->setText("dogs");
    plain->layoutIfNeeded();
    // Without an image the text runs from 16 to 374, a width of 358.
    EXPECT_EQ(plain->textLabel()->frame(), Rect::make(16, 0, 358, 44));
}

} // namespace
