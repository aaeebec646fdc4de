#pragma once

#include "ui/Nib.h"

#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// What a view that shows reusable cells keeps per reuse identifier: the registered way to make
// a cell (a factory, or a nib whose root view is the cell) and the cells waiting for reuse.
//
// A dequeue hands out the cell that waited last under the identifier, prepared with
// prepareForReuse; else a new one from the identifier's factory; else null, and what null
// means (an empty answer, a stop) is the owning view's rule. Only a cell that carries a reuse
// identifier waits: one made without one was not meant to be reused and is let go.
//
// `Cell` has reuseIdentifier() and prepareForReuse(). The identifier is a field of the cell
// that only its view may write, so the view hands the pool that step, and any other of its
// own. Main queue only, as the view that owns the pool.
template <class Cell> class ReusePool {
public:
    using Factory = std::function<std::shared_ptr<Cell>()>;
    // On a cell the pool just made: gives it the identifier it was made for.
    using MadeStep = std::function<void(Cell&, const std::string& identifier)>;
    // On a waiting cell about to be handed out again, before its prepareForReuse.
    using ReuseStep = std::function<void(Cell&)>;

    explicit ReusePool(MadeStep made = {}, ReuseStep beforeReuse = {})
        : made_(std::move(made)), beforeReuse_(std::move(beforeReuse)) {}

    // Registering an identifier again replaces what was registered; waiting cells stay.
    void registerFactory(const std::string& identifier, Factory factory) {
        identifiers_[identifier].factory = std::move(factory);
    }
    // Makes each cell from the nib afresh. A nib whose root view is not a `Cell` stops the
    // program when a cell is made from it, naming the identifier and `cellClassName` (the
    // platform's name of the class, as in "UITableViewCell").
    void registerNib(const std::string& identifier, std::shared_ptr<Nib> nib,
                     const std::string& cellClassName) {
        registerFactory(identifier,
                        nibRootFactory<Cell>(
                            std::move(nib), "invalid nib registered for identifier (" + identifier +
                                                ") - nib must contain exactly one top level "
                                                "object which must be a " +
                                                cellClassName + " instance"));
    }

    [[nodiscard]] std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        const auto found = identifiers_.find(identifier);
        if (found == identifiers_.end())
            return nullptr;
        auto& [factory, waiting] = found->second;
        if (!waiting.empty())
            return takeWaiting(waiting);
        return factory ? make(identifier, factory) : nullptr;
    }

    // Keeps the cell waiting under its own reuse identifier.
    void enqueue(std::shared_ptr<Cell> cell) {
        if (!cell->reuseIdentifier().empty())
            identifiers_[cell->reuseIdentifier()].waiting.push_back(std::move(cell));
    }

private:
    struct Identifier {
        Factory factory;
        std::vector<std::shared_ptr<Cell>> waiting;
    };

    std::shared_ptr<Cell> takeWaiting(std::vector<std::shared_ptr<Cell>>& waiting) {
        auto cell = std::move(waiting.back());
        waiting.pop_back();
        if (beforeReuse_)
            beforeReuse_(*cell);
        cell->prepareForReuse();
        return cell;
    }

    std::shared_ptr<Cell> make(const std::string& identifier, const Factory& factory) {
        auto cell = factory();
        assert(cell && "a registered factory makes a cell");
        if (made_)
            made_(*cell, identifier);
        return cell;
    }

    MadeStep made_;
    ReuseStep beforeReuse_;
    std::map<std::string, Identifier> identifiers_;
};

} // namespace ui
