/*
 * Keeps a process-wide map from names to nibs. instantiate runs a nib's builder and then awakens
 * each returned view's tree, subviews before their superview.
 */
#include "ui/Nib.h"

#include <map>

namespace ui {
namespace {

std::map<std::string, std::shared_ptr<Nib>>& registry() {
    // This is a function-local static, so the map exists before the first registration whatever
    // the order of static initialisation.
    static std::map<std::string, std::shared_ptr<Nib>> nibs;
    return nibs;
}

} // namespace

void Nib::registerNib(const std::string& name, Builder builder) {
    // The map's operator[] overwrites any nib already under this name.
    registry()[name] = std::make_shared<Nib>(Key{}, name, std::move(builder));
}

std::shared_ptr<Nib> Nib::named(const std::string& name) {
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second;
}

Nib::Nib(Key, std::string name, Builder builder)
    : name_(std::move(name)), builder_(std::move(builder)) {}

std::vector<std::shared_ptr<View>> Nib::instantiate(const std::shared_ptr<Responder>& owner) const {
    // A nib with an empty builder yields no views.
    auto views = builder_ ? builder_(owner) : std::vector<std::shared_ptr<View>>{};
    for (const auto& view : views) {
        // Null views in the builder's result are skipped but still returned.
        if (view)
            awakeTree(*view);
    }
    return views;
}

void Nib::awakeTree(View& root) {
    // Iterates over a copy, so an awakeFromNib that adds or removes subviews cannot invalidate the
    // loop.
    for (const auto& subview : std::vector(root.subviews()))
        awakeTree(*subview);
    root.awakeFromNib();
}

} // namespace ui
