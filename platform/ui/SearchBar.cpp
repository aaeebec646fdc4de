/*
 * Builds a search bar from a text field and a cancel button, acts as the field's delegate, and
 * relays editing, text changes and cancel to the bar's delegate and to the search controller that
 * owns the bar, if any. Every action captures the bar weakly, so the subviews do not keep it
 * alive.
 */
#include "ui/SearchBar.h"

#include "ui/SearchController.h"
#include "ui/WeakSelf.h"

namespace ui {

using graphics::Rect;

namespace {

constexpr double margin = 8;
constexpr double cancelWidth = 64;

} // namespace

std::shared_ptr<SearchBar> SearchBar::make(const Rect& frame) {
    auto bar = std::make_shared<SearchBar>(Key{}, frame);
    // Wiring is done after make_shared, so the actions and the field delegate can take weakSelf of
    // a bar already held by a shared pointer.
    bar->setUp();
    return bar;
}

SearchBar::SearchBar(const Rect& frame)
    : View(frame), field_(TextField::make()), cancelButton_(Button::make(Button::Type::system)) {}

void SearchBar::setUp() {
    field_->borderStyle = BorderStyle::roundedRect;
    field_->delegate = weakSelf(this);
    field_->addAction(
        [weak = weakSelf(this)](Control&) {
            if (auto self = weak.lock())
                self->textChanged();
        },
        ControlEvent::editingChanged);
    cancelButton_->setTitle("Cancel");
    // Hidden at first; showsCancelButton reads this hidden flag.
    cancelButton_->setHidden(true);
    cancelButton_->addAction(
        [weak = weakSelf(this)](Control&) {
            if (auto self = weak.lock())
                self->cancel();
        },
        ControlEvent::touchUpInside);
    addSubview(field_);
    addSubview(cancelButton_);
}

void SearchBar::setShowsCancelButton(bool shows) {
    cancelButton_->setHidden(!shows);
    setNeedsLayout();
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    const Rect own = bounds();
    // Width 390 with cancel shown: the field is 390 - 16 - 72 = 302 wide, ending at 310, and
    // cancel starts at 390 - 8 - 64 = 318. The cancel frame is set even while it is hidden.
    const double cancelSpace = showsCancelButton() ? cancelWidth + margin : 0;
    field_->setFrame(Rect::make(margin, margin, own.width() - 2 * margin - cancelSpace,
                                own.height() - 2 * margin));
    cancelButton_->setFrame(Rect::make(own.width() - margin - cancelWidth, margin, cancelWidth,
                                       own.height() - 2 * margin));
}

bool SearchBar::textFieldShouldBeginEditing(TextField&) {
    auto watcher = delegate.lock();
    // Without a delegate, editing may begin.
    return !watcher || watcher->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField&) {
    // Keeps the bar alive while the delegate and the controller run.
    auto keepAlive = shared_from_this();
    if (auto watcher = delegate.lock())
        watcher->searchBarTextDidBeginEditing(*this);
    // Beginning to edit activates the owning search controller.
    if (auto controller = searchController())
        controller->setActive(true);
}

void SearchBar::textFieldDidEndEditing(TextField&) {
    if (auto watcher = delegate.lock())
        watcher->searchBarTextDidEndEditing(*this);
}

bool SearchBar::textFieldShouldReturn(TextField&) {
    if (auto watcher = delegate.lock())
        watcher->searchBarSearchButtonClicked(*this);
    // The return key is always accepted.
    return true;
}

void SearchBar::textChanged() {
    auto keepAlive = shared_from_this();
    if (auto watcher = delegate.lock())
        watcher->textDidChange(*this, text());
    // Every user change of the text also updates the controller's results.
    if (auto controller = searchController())
        controller->updateResults();
}

void SearchBar::cancel() {
    auto keepAlive = shared_from_this();
    if (auto watcher = delegate.lock())
        watcher->searchBarCancelButtonClicked(*this);
    // With a controller, deactivating it ends the search; without one, only the field resigns and
    // the text stays.
    if (auto controller = searchController())
        controller->setActive(false);
    else
        field_->resignFirstResponder();
}

} // namespace ui
