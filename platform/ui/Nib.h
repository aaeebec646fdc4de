#pragma once

#include "ui/FatalError.h"
#include "ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// A registered builder of views, as a nib file is on the platform: it makes its top-level
// views, connects outlets into them and into the owner, and returns the views. instantiate()
// then calls awakeFromNib on every view built (subviews before their superview), so outlets
// are connected before any awakeFromNib runs. Main queue only.
class Nib {
    struct Key {
        explicit Key() = default;
    };

public:
    using Builder =
        std::function<std::vector<std::shared_ptr<View>>(const std::shared_ptr<Responder>& owner)>;

    // Registering a name again replaces its builder.
    static void registerNib(const std::string& name, Builder builder);
    // Null when no nib of that name is registered.
    [[nodiscard]] static std::shared_ptr<Nib> named(const std::string& name);
    Nib(Key, std::string name, Builder builder);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] std::vector<std::shared_ptr<View>>
    instantiate(const std::shared_ptr<Responder>& owner = nullptr) const;

    // awakeFromNib on the view's subtree, subviews first.
    static void awakeTree(View& root);

private:
    std::string name_;
    Builder builder_;
};

// The builder of a nib whose owner is an `Owner`, as a nib names its owner's class. `builder`
// receives the owner as an `Owner`, or null when the nib is instantiated without an owner or
// with an owner of another class; it still builds its views then, but connects nothing into
// the owner.
template <class Owner>
Nib::Builder
nibOwnedBy(std::function<std::vector<std::shared_ptr<View>>(const std::shared_ptr<Owner>& owner)>
               builder) {
    return [builder = std::move(builder)](const std::shared_ptr<Responder>& owner) {
        return builder(std::dynamic_pointer_cast<Owner>(owner));
    };
}

// A maker of the nib's root view (its first top-level view, built without an owner) as a
// `Root`, instantiating the nib afresh on each call. A nib whose root view is not a `Root` was
// registered where it does not belong: the call stops the program with `wrongRootMessage`.
template <class Root>
std::function<std::shared_ptr<Root>()> nibRootFactory(std::shared_ptr<Nib> nib,
                                                      std::string wrongRootMessage) {
    return [nib = std::move(nib), message = std::move(wrongRootMessage)] {
        const auto views = nib->instantiate();
        auto root = views.empty() ? nullptr : std::dynamic_pointer_cast<Root>(views.front());
        if (!root)
            stopProgram(message);
        return root;
    };
}

} // namespace ui
