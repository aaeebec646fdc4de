#pragma once

#include "ui/Nib.h"
#include "ui/ReusePool.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

enum class TableViewStyle { plain, grouped };

// A scroll view of rows in sections, one column wide, each section under an optional header.
// Rows are stacked from the top at their heights (the delegate's, else rowHeight). A section
// has a header when it has a header height: the delegate's answer, else sectionHeaderHeight
// when the data source gives a title. The header is the delegate's view, else the default
// one, a TableViewHeaderFooterView showing the title.
//
// The visible set and reuse follow the collection view's rules: each layout pass shows the
// rows and headers in the visible rectangle in order, announcing each that enters with
// willDisplay and each that leaves with didEndDisplaying, and queues cells that leave for
// reuse. In the plain style a header stays at the top while its section is under it.
// reloadData takes effect on the next layout pass. A tap on a row (not a drag) selects it.
//
// Static rows: a scene's builder may give the table its rows outright (setStaticRows), as a
// storyboard's static table. They form one section, at their own heights; the table then asks
// no data source and no delegate heights. Each static cell is woken (awakeFromNib over its
// subtree) exactly once, when it is given, so its outlets must be connected before; it is
// shown and hidden like an ordinary row but never queued for reuse nor dequeued.
// Main queue only.
class TableView : public ScrollView {
    struct Key {
        explicit Key() = default;
    };

public:
    using CellFactory = ReusePool<TableViewCell>::Factory;
    struct StaticRow {
        std::shared_ptr<TableViewCell> cell;
        double height = 44;
    };

    static constexpr double automaticDimension = -1;

    static std::shared_ptr<TableView> make(const graphics::Rect& frame = {},
                                           TableViewStyle style = TableViewStyle::plain);
    TableView(Key, const graphics::Rect& frame, TableViewStyle style) : TableView(frame, style) {}

    [[nodiscard]] TableViewStyle style() const { return style_; }
    double rowHeight = 44;
    double sectionHeaderHeight = 28;

    [[nodiscard]] std::shared_ptr<TableViewDataSource> dataSource() const {
        return dataSource_.lock();
    }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource);
    [[nodiscard]] std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    // Makes the table a static one showing these rows (see above); a table gets its rows once.
    void setStaticRows(std::vector<StaticRow> rows);
    [[nodiscard]] bool hasStaticRows() const { return !staticRows_.empty(); }

    // Registration and reuse by identifier.
    void registerCell(const std::string& identifier, CellFactory factory);
    template <class Cell> void registerClass(const std::string& identifier) {
        registerCell(identifier, [identifier] {
            return Cell::make(TableViewCellStyle::defaultStyle, identifier);
        });
    }
    void registerNib(const std::shared_ptr<Nib>& nib, const std::string& identifier);
    // A waiting cell (prepared for reuse), a new one when the identifier is registered, else
    // null.
    [[nodiscard]] std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // As above, but an identifier that was never registered stops the program.
    [[nodiscard]] std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier,
                                                                     const IndexPath& indexPath);

    [[nodiscard]] int numberOfSections();
    [[nodiscard]] int numberOfRows(int section);
    void reloadData();

    [[nodiscard]] std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
    [[nodiscard]] std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    [[nodiscard]] std::vector<IndexPath> indexPathsForVisibleRows() const;
    [[nodiscard]] std::optional<IndexPath> indexPathForRow(graphics::Point point) const;
    [[nodiscard]] std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The header view shown for the section, or null.
    [[nodiscard]] std::shared_ptr<View> headerView(int section) const;
    [[nodiscard]] graphics::Rect rectForRow(const IndexPath& indexPath);

    bool allowsSelection = true;
    [[nodiscard]] std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(const IndexPath& indexPath, bool animated);
    void deselectRow(const IndexPath& indexPath, bool animated);

    void touchesEnded(const std::vector<Touch>& touches) override;

protected:
    TableView(const graphics::Rect& frame, TableViewStyle style);
    void layoutSubviews() override;

private:
    struct SectionGeometry {
        double headerHeight = 0;
        std::optional<std::string> title;
        // The top of each row, then the section's bottom.
        std::vector<double> rowTops;
        [[nodiscard]] double top() const { return rowTops.front() - headerHeight; }
        [[nodiscard]] double bottom() const { return rowTops.back(); }
    };

    // Fills the table from its static rows, else from its data source, else leaves it empty.
    void loadIfNeeded();
    // Each appends its sections and returns the height of the content.
    [[nodiscard]] double loadStaticRows();
    [[nodiscard]] double loadFromDataSource(TableViewDataSource& source);
    [[nodiscard]] SectionGeometry sectionFromDataSource(TableViewDataSource& source,
                                                        TableViewDelegate* watcher, int section,
                                                        double top);
    [[nodiscard]] std::shared_ptr<TableViewCell> cellToPlace(const IndexPath& indexPath);
    void updateVisibleSet();
    [[nodiscard]] graphics::Rect headerRect(int section) const;
    void placeRow(const IndexPath& indexPath, const graphics::Rect& frame);
    void placeHeader(int section, const graphics::Rect& frame);
    void hideRow(const IndexPath& indexPath);
    void hideHeader(int section);
    void dropVisibleSet();
    void selectFromTouch(graphics::Point point);
    // The identifier of a cell is the table's to set.
    static void markMade(TableViewCell& cell, const std::string& identifier);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    std::vector<StaticRow> staticRows_;
    ReusePool<TableViewCell> cells_{markMade};
    // The headers the table makes itself to show a title.
    ReusePool<TableViewHeaderFooterView> titleHeaders_;

    std::vector<SectionGeometry> sections_;
    bool loaded_ = false;
    bool reloadPending_ = false;
    bool updating_ = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    std::map<int, std::shared_ptr<View>> visibleHeaders_;
    std::optional<IndexPath> selected_;
};

} // namespace ui
