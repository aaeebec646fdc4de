#pragma once

#include "ui/TabBar.h"
#include "ui/ViewController.h"

namespace ui {

// Shows one of its controllers at a time above a tab bar. Selecting another sends the old
// one will/did disappear and the new one will/did appear at once (while the tab bar controller
// is on screen). Its controllers are its children.
class TabBarController : public ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<TabBarController> make();
    explicit TabBarController(Key) {}

    [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
        return children();
    }
    // Selects the first controller.
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
    [[nodiscard]] int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int index);
    [[nodiscard]] std::shared_ptr<ViewController> selectedViewController() const;

    [[nodiscard]] const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }

    void viewDidLayoutSubviews() override;

protected:
    TabBarController() = default;
    void loadView() override;
    [[nodiscard]] std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;

private:
    void showSelected();

    std::shared_ptr<TabBar> tabBar_ = TabBar::make();
    int selectedIndex_ = 0;
};

} // namespace ui
