#pragma once

#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/View.h"

#include <optional>
#include <string>

namespace ui {

class SearchBar;
class SearchController;

// What a search bar tells as the user searches. All calls on the main queue.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    // After the user changed the text (not after setText).
    virtual void textDidChange(SearchBar&, const std::string& /*searchText*/) {}
    // The keyboard's search (return) key.
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

// A search field with a cancel button. Tapping the field starts editing (the field becomes
// first responder and the keyboard comes up); typing tells the delegate each change; the
// return key is the search button. Cancel tells the delegate, then the bar's search
// controller, if any, ends the search: the text empties (without a change call) and the field
// resigns. Main queue only.
class SearchBar : public View, public TextFieldDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr double height = 56;

    static std::shared_ptr<SearchBar> make(const graphics::Rect& frame = {});
    SearchBar(Key, const graphics::Rect& frame) : SearchBar(frame) {}

    [[nodiscard]] std::string text() const { return field_->text(); }
    void setText(std::string text) { field_->setText(std::move(text)); }
    [[nodiscard]] std::optional<std::string> placeholder() const { return field_->placeholder; }
    void setPlaceholder(std::optional<std::string> placeholder) {
        field_->placeholder = std::move(placeholder);
    }
    [[nodiscard]] bool showsCancelButton() const { return !cancelButton_->isHidden(); }
    void setShowsCancelButton(bool shows);
    std::weak_ptr<SearchBarDelegate> delegate;

    [[nodiscard]] const std::shared_ptr<TextField>& searchTextField() const { return field_; }
    [[nodiscard]] const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }
    // The controller whose bar this is, or null.
    [[nodiscard]] std::shared_ptr<SearchController> searchController() const {
        return controller_.lock();
    }

    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    [[nodiscard]] bool isFirstResponder() const override { return field_->isFirstResponder(); }

    // The field's delegate answers, passed on to this bar's delegate.
    bool textFieldShouldBeginEditing(TextField&) override;
    void textFieldDidBeginEditing(TextField&) override;
    void textFieldDidEndEditing(TextField&) override;
    bool textFieldShouldReturn(TextField&) override;

    [[nodiscard]] std::string debugText() const override { return field_->debugText(); }

protected:
    explicit SearchBar(const graphics::Rect& frame = {});
    void layoutSubviews() override;

private:
    friend class SearchController;
    void setUp();
    void textChanged();
    void cancel();

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancelButton_;
    std::weak_ptr<SearchController> controller_;
};

} // namespace ui
