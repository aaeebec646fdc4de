/*
 * Keeps a stack of disable-actions flags, one for each open transaction; begin pushes the current
 * top, so a nested transaction inherits it.
 */
#include "ui/Transaction.h"

#include <cassert>
#include <vector>

namespace ui {
namespace {

std::vector<bool>& disabledStack() {
    static std::vector<bool> stack;
    return stack;
}

} // namespace

void Transaction::begin() {
    disabledStack().push_back(disableActions());
}

void Transaction::commit() {
    assert(!disabledStack().empty() && "commit without begin");
    if (!disabledStack().empty())
        disabledStack().pop_back();
}

void Transaction::setDisableActions(bool disable) {
    // Outside any transaction the setting is dropped, and disableActions stays false.
    if (disabledStack().empty())
        return;
    disabledStack().back() = disable;
}

bool Transaction::disableActions() {
    return !disabledStack().empty() && disabledStack().back();
}

} // namespace ui
