#pragma once

namespace ui {

// Groups layer changes, as the platform's layer transactions do. The only setting kept is
// whether implicit actions are disabled: inside such a transaction a change to a layer is
// never animated. Transactions nest; a nested one starts with its parent's setting.
// Main queue only.
class Transaction {
public:
    static void begin();
    static void commit();
    static void setDisableActions(bool disable);
    [[nodiscard]] static bool disableActions();
};

} // namespace ui
