/*
 * Keeps a process-wide map of named storyboards and turns their scene factories into configured
 * view controllers. registerStoryboard stores a new Storyboard under a name, and named looks it
 * up. instantiateViewController calls a scene's factory, stamps the result with this storyboard
 * and the scene identifier, then calls awakeFromNib. segue scans the definition's table for a row
 * matching both source and identifier.
 */
#include "ui/Storyboard.h"

namespace ui {
namespace {

// A function-local static, so the map exists on first use whatever the order of static
// initialisation.
std::map<std::string, std::shared_ptr<Storyboard>>& registry() {
    static std::map<std::string, std::shared_ptr<Storyboard>> storyboards;
    return storyboards;
}

} // namespace

void Storyboard::registerStoryboard(const std::string& name, StoryboardDefinition definition) {
    // Storyboards already handed out by named keep the old definition; only later lookups see the
    // new one.
    registry()[name] = std::make_shared<Storyboard>(Key{}, name, std::move(definition));
}

std::shared_ptr<Storyboard> Storyboard::named(const std::string& name) {
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second;
}

Storyboard::Storyboard(Key, std::string name, StoryboardDefinition definition)
    : name_(std::move(name)), definition_(std::move(definition)) {}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    return instantiateViewController(definition_.initialScene);
}

std::shared_ptr<ViewController>
Storyboard::instantiateViewController(const std::string& identifier) {
    const auto scene = definition_.scenes.find(identifier);
    // An unknown identifier and an empty factory both give null, as does a factory that returns
    // null below.
    if (scene == definition_.scenes.end() || !scene->second)
        return nullptr;
    auto controller = scene->second(*this);
    if (!controller)
        return nullptr;
    // shared_from_this works because every Storyboard is made by make_shared in
    // registerStoryboard, the only holder of Key.
    controller->storyboard_ = shared_from_this();
    controller->storyboardIdentifier_ = identifier;
    // Called after the storyboard and identifier are set, so awakeFromNib can already use them.
    controller->awakeFromNib();
    return controller;
}

const SegueDefinition* Storyboard::segue(const std::string& source,
                                         const std::string& identifier) const {
    // Linear scan in table order; if rows repeat a source and identifier, the first wins.
    for (const auto& row : definition_.segues) {
        if (row.source == source && row.identifier == identifier)
            return &row;
    }
    return nullptr;
}

} // namespace ui
