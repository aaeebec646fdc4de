/*
 * Builds alert actions and the alert controller, and lays out the alert's view once: a centred
 * 270-wide panel with a text label above one full-width button per action. Buttons hold the
 * controller and their action only weakly, so the view does not keep either alive; a tap goes
 * through choose, which dismisses and then runs the action's handler. The layout reads actions_
 * when loadView runs, so actions added later get no button.
 */
#include "ui/AlertController.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/WeakSelf.h"

namespace ui {
namespace {

constexpr double panelWidth = 270;
constexpr double rowHeight = 44;
constexpr double textHeight = 60;

} // namespace

std::shared_ptr<AlertAction> AlertAction::make(std::string title, Style style, Handler handler) {
    return std::make_shared<AlertAction>(Key{}, std::move(title), style, std::move(handler));
}

AlertAction::AlertAction(Key, std::string title, Style style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

std::shared_ptr<AlertController> AlertController::make(std::optional<std::string> title,
                                                       std::optional<std::string> message,
                                                       Style style) {
    return std::make_shared<AlertController>(Key{}, std::move(title), std::move(message), style);
}

AlertController::AlertController(Key, std::optional<std::string> title,
                                 std::optional<std::string> message, Style style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    modalPresentationStyle = ModalPresentationStyle::overFullScreen;
    modalTransitionStyle = ModalTransitionStyle::crossDissolve;
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    // Null actions are dropped; the same action added twice gets two buttons.
    if (action)
        actions_.push_back(action);
}

void AlertController::choose(const std::shared_ptr<AlertAction>& action) {
    // isEnabled is read at tap time, so disabling an action after the view loads also blocks
    // choose.
    if (!action || !action->isEnabled)
        return;
    // The closure holds the action strongly, so its handler can still run once dismissal ends; the
    // handler is copied at that moment.
    dismiss(true, [action] {
        if (auto handler = action->handler_)
            handler(*action);
    });
}

void AlertController::loadView() {
    const auto screen = Screen::main().bounds();
    auto root = View::make(screen);
    root->setBackgroundColor(graphics::Color::black().withAlphaComponent(0.4));

    // The height is the fixed 60 of text plus 44 per action; e.g. two actions give 60 + 88 = 148,
    // centred on the screen.
    const double panelHeight = textHeight + rowHeight * static_cast<double>(actions_.size());
    auto panel = View::make(graphics::Rect::make((screen.width() - panelWidth) / 2,
                                                 (screen.height() - panelHeight) / 2, panelWidth,
                                                 panelHeight));
    panel->setBackgroundColor(graphics::Color::secondarySystemBackground());
    panel->layer()->setCornerRadius(14);
    root->addSubview(panel);

    auto text = Label::make(graphics::Rect::make(16, 0, panelWidth - 32, textHeight));
    // Any number of lines, but all within the fixed 60-high text area.
    text->setNumberOfLines(0);
    text->textAlignment = TextAlignment::center;
    std::string shown = title().value_or("");
    // A newline joins title and message only when the title has text; with no title just the
    // message shows.
    if (message_)
        shown += (shown.empty() ? "" : "\n") + *message_;
    text->setText(shown);
    panel->addSubview(text);

    double y = textHeight;
    for (const auto& action : actions_) {
        auto button =
            Button::make(Button::Type::system, graphics::Rect::make(0, y, panelWidth, rowHeight));
        button->setTitle(action->title());
        button->accessibilityIdentifier = action->title();
        // The button's enabled state is copied once here and does not follow later changes to
        // isEnabled.
        button->setEnabled(action->isEnabled);
        button->addAction(
            [weak = weakSelf(this), chosen = std::weak_ptr<AlertAction>(action)](Control&) {
                if (auto self = weak.lock())
                    self->choose(chosen.lock());
            },
            ControlEvent::touchUpInside);
        panel->addSubview(button);
        y += rowHeight;
    }
    setView(root);
}

} // namespace ui
