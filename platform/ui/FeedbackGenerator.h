#pragma once

#include <memory>
#include <optional>
#include <vector>

namespace ui {

enum class ImpactStyle { light, medium, heavy, soft, rigid };
enum class NotificationFeedbackType { success, warning, error };

// One haptic that fired. There is no motor: the log is what tests (and the desktop front end)
// read.
struct HapticEvent {
    enum class Kind { impact, notification, selection };
    Kind kind = Kind::impact;
    std::optional<ImpactStyle> impactStyle;
    std::optional<NotificationFeedbackType> notificationType;
    double intensity = 1;
    // On the main clock.
    double time = 0;
    bool operator==(const HapticEvent&) const = default;
};

// Every haptic fired since the last clear. Main queue only.
class HapticLog {
public:
    [[nodiscard]] static const std::vector<HapticEvent>& events();
    static void clear();
    static void record(HapticEvent event);
};

class ImpactFeedbackGenerator {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<ImpactFeedbackGenerator> make(ImpactStyle style = ImpactStyle::medium);
    ImpactFeedbackGenerator(Key, ImpactStyle style) : style_(style) {}

    void prepare() {}
    // Intensity in [0, 1].
    void impactOccurred(double intensity = 1);

private:
    ImpactStyle style_;
};

class NotificationFeedbackGenerator {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<NotificationFeedbackGenerator> make();
    explicit NotificationFeedbackGenerator(Key) {}

    void prepare() {}
    void notificationOccurred(NotificationFeedbackType type);
};

class SelectionFeedbackGenerator {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<SelectionFeedbackGenerator> make();
    explicit SelectionFeedbackGenerator(Key) {}

    void prepare() {}
    void selectionChanged();
};

} // namespace ui
