#pragma once

#include "ui/View.h"

#include <cstdint>

namespace ui {

enum class ControlEvent : uint32_t {
    touchDown = 1u << 0,
    touchUpInside = 1u << 6,
    touchUpOutside = 1u << 7,
    valueChanged = 1u << 12,
    primaryActionTriggered = 1u << 13,
    editingDidBegin = 1u << 16,
    editingChanged = 1u << 17,
    editingDidEnd = 1u << 18,
    editingDidEndOnExit = 1u << 19,
};
constexpr ControlEvent operator|(ControlEvent left, ControlEvent right) {
    return static_cast<ControlEvent>(static_cast<uint32_t>(left) | static_cast<uint32_t>(right));
}
constexpr bool contains(ControlEvent set, ControlEvent event) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(event)) != 0;
}

enum class ControlState : uint32_t { normal = 0, highlighted = 1, disabled = 2, selected = 4 };

// A view that turns touches into events and sends each event's actions: a named action of a
// target (held weakly; a null target means the first responder on the chain from the control
// that has the action), or a closure. A disabled control sends nothing.
class Control : public View {
public:
    using Handler = std::function<void(Control& sender)>;

    void addTarget(const std::shared_ptr<Responder>& target, std::string action,
                   ControlEvent events);
    void removeTarget(const Responder* target, const std::string& action);
    void addAction(Handler handler, ControlEvent events);
    // The actions registered for the event, in the order they were added.
    [[nodiscard]] std::vector<std::string> actions(ControlEvent event) const;
    void sendActions(ControlEvent event);

    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    [[nodiscard]] ControlState state() const;

    // A single-tap recogniser of another view (a superview) leaves the control its tap, as on
    // the platform, so a button inside a tappable view still works.
    [[nodiscard]] bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    explicit Control(const graphics::Rect& frame = {}) : View(frame) {}
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() {}

private:
    struct TargetAction {
        std::weak_ptr<Responder> target;
        bool hasTarget = false;
        std::string action;
        Handler handler;
        ControlEvent events{};
    };

    std::vector<TargetAction> targetActions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace ui
