#pragma once

#include "ui/ViewController.h"

namespace ui {

class AlertController;

// A button of an alert. Its handler runs after the alert has been dismissed.
class AlertAction {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class Style { normal, cancel, destructive };
    using Handler = std::function<void(AlertAction& action)>;

    static std::shared_ptr<AlertAction> make(std::string title, Style style = Style::normal,
                                             Handler handler = {});
    AlertAction(Key, std::string title, Style style, Handler handler);

    [[nodiscard]] const std::string& title() const { return title_; }
    [[nodiscard]] Style style() const { return style_; }
    bool isEnabled = true;

private:
    friend class AlertController;
    std::string title_;
    Style style_;
    Handler handler_;
};

// An alert or action sheet presented over the current screen (the presenter stays and gets
// no appearance callbacks). Its view has a label for the title and the message and one
// button per action, named by the action's title for tests; tapping one dismisses the alert
// and then runs the action's handler.
class AlertController : public ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class Style { actionSheet, alert };

    static std::shared_ptr<AlertController> make(std::optional<std::string> title,
                                                 std::optional<std::string> message,
                                                 Style style = Style::alert);
    AlertController(Key, std::optional<std::string> title, std::optional<std::string> message,
                    Style style);

    [[nodiscard]] const std::optional<std::string>& message() const { return message_; }
    [[nodiscard]] Style preferredStyle() const { return style_; }
    void addAction(const std::shared_ptr<AlertAction>& action);
    [[nodiscard]] const std::vector<std::shared_ptr<AlertAction>>& actions() const {
        return actions_;
    }
    std::shared_ptr<AlertAction> preferredAction;

    // What a tap on the action's button does.
    void choose(const std::shared_ptr<AlertAction>& action);

protected:
    void loadView() override;

private:
    std::optional<std::string> message_;
    Style style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
};

} // namespace ui
