#pragma once

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <string>

namespace ui {

enum class TableViewCellStyle { defaultStyle, value1, value2, subtitle };
enum class TableViewCellSelectionStyle { none, blue, gray, defaultStyle };
enum class TableViewCellAccessoryType { none, disclosureIndicator, detailButton, checkmark };

// A row of a table view. Its content goes into contentView; the default cell also has an
// image view at the leading edge and a text label after it (both made on first use, inside
// the content view). When it scrolls away it waits in its identifier's queue; the next
// dequeue calls prepareForReuse.
class TableViewCell : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<TableViewCell>
    make(TableViewCellStyle style = TableViewCellStyle::defaultStyle,
         std::string reuseIdentifier = {});
    TableViewCell(Key, TableViewCellStyle style, std::string reuseIdentifier)
        : TableViewCell(style, std::move(reuseIdentifier)) {}

    [[nodiscard]] TableViewCellStyle style() const { return style_; }
    [[nodiscard]] const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    [[nodiscard]] std::shared_ptr<View> contentView();
    [[nodiscard]] std::shared_ptr<Label> textLabel();
    [[nodiscard]] std::shared_ptr<Label> detailTextLabel();
    [[nodiscard]] std::shared_ptr<ImageView> imageView();
    std::shared_ptr<View> backgroundView;
    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::defaultStyle;
    TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::none;

    [[nodiscard]] bool isSelected() const { return selected_; }
    // Subclasses restyle here, calling the base first.
    virtual void setSelected(bool selected, bool animated);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);

    // Called before the cell is handed out again; subclasses reset what they showed, calling
    // the base first. Clears the selection and the highlight.
    virtual void prepareForReuse();

    [[nodiscard]] std::string debugText() const override;

protected:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    // Fills the content view; places the image view (when it has an image) and the labels.
    void layoutSubviews() override;

private:
    friend class TableView;

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

// A section header or footer of a table view: a text label inside a content view, reused
// like a cell.
class TableViewHeaderFooterView : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<TableViewHeaderFooterView> make(std::string reuseIdentifier = {});
    TableViewHeaderFooterView(Key, std::string reuseIdentifier)
        : TableViewHeaderFooterView(std::move(reuseIdentifier)) {}

    [[nodiscard]] const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    [[nodiscard]] std::shared_ptr<View> contentView();
    [[nodiscard]] std::shared_ptr<Label> textLabel();
    virtual void prepareForReuse() {}

    [[nodiscard]] std::string debugText() const override;

protected:
    explicit TableViewHeaderFooterView(std::string reuseIdentifier)
        : reuseIdentifier_(std::move(reuseIdentifier)) {}
    void layoutSubviews() override;

private:
    friend class TableView;

    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
};

} // namespace ui
