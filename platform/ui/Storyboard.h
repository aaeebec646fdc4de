#pragma once

#include "ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Storyboard;

enum class SegueKind {
    // Pushed onto the source's navigation controller, presented when there is none.
    show,
    // Always presented.
    presentModally,
};

// One row of a storyboard's segue table: from the scene `source`, the segue `identifier`
// leads to a new controller of the scene `destination`.
struct SegueDefinition {
    SegueDefinition(std::string source, std::string identifier, std::string destination,
                    SegueKind kind = SegueKind::show)
        : source(std::move(source)), identifier(std::move(identifier)),
          destination(std::move(destination)), kind(kind) {}

    std::string source;
    std::string identifier;
    std::string destination;
    SegueKind kind = SegueKind::show;
    // Applied to the destination before prepare when set.
    std::optional<ModalPresentationStyle> presentationStyle;
    std::optional<ModalTransitionStyle> transitionStyle;
    bool animated = true;
};

// Makes a scene's controller, gives it its view builder and, for containers, their children
// (through the storyboard).
using SceneFactory = std::function<std::shared_ptr<ViewController>(Storyboard& storyboard)>;

// The factory of a scene whose controller comes from Screen::make() and whose view `builder`
// makes for that screen. The builder holds the screen weakly: the screen owns its builder.
template <class Screen>
SceneFactory
sceneBuiltBy(std::function<std::shared_ptr<View>(const std::shared_ptr<Screen>& screen)> builder) {
    return [builder = std::move(builder)](Storyboard&) {
        auto screen = Screen::make();
        screen->setViewBuilder([weak = std::weak_ptr<Screen>(screen), builder](ViewController&) {
            return builder(weak.lock());
        });
        return std::static_pointer_cast<ViewController>(screen);
    };
}

struct StoryboardDefinition {
    std::string initialScene;
    std::map<std::string, SceneFactory> scenes;
    std::vector<SegueDefinition> segues;
};

// A registered set of scenes, as a storyboard file is on the platform: scenes by identifier,
// the initial scene and the segue table. The app registers its storyboards at start-up.
// Every controller it makes knows its storyboard and scene identifier (for performSegue) and
// has had awakeFromNib called. Main queue only.
class Storyboard : public std::enable_shared_from_this<Storyboard> {
    struct Key {
        explicit Key() = default;
    };

public:
    // Registering a name again replaces its definition.
    static void registerStoryboard(const std::string& name, StoryboardDefinition definition);
    // Null when no storyboard of that name is registered.
    [[nodiscard]] static std::shared_ptr<Storyboard> named(const std::string& name);
    Storyboard(Key, std::string name, StoryboardDefinition definition);

    [[nodiscard]] const std::string& name() const { return name_; }
    // Null when the scene is unknown (or has no initial scene).
    [[nodiscard]] std::shared_ptr<ViewController> instantiateInitialViewController();
    [[nodiscard]] std::shared_ptr<ViewController>
    instantiateViewController(const std::string& identifier);
    // The row for the segue leaving the scene, or null.
    [[nodiscard]] const SegueDefinition* segue(const std::string& source,
                                               const std::string& identifier) const;

private:
    std::string name_;
    StoryboardDefinition definition_;
};

} // namespace ui
