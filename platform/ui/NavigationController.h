#pragma once

#include "ui/NavigationBar.h"
#include "ui/ViewController.h"

namespace ui {

// A stack of controllers, the top one shown under a navigation bar. Push and pop send the
// outgoing top will/did disappear and the incoming one will/did appear (only while the
// navigation controller itself is on screen); the did-callbacks come when the transition ends
// (see ViewController). The stack's controllers are its children.
class NavigationController : public ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<NavigationController>
    make(const std::shared_ptr<ViewController>& rootViewController = nullptr);
    explicit NavigationController(Key) {}

    [[nodiscard]] const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
        return children();
    }
    [[nodiscard]] std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presents.
    [[nodiscard]] std::shared_ptr<ViewController> visibleViewController() const;

    void push(const std::shared_ptr<ViewController>& controller, bool animated);
    // Null when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);
    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                            bool animated);

    [[nodiscard]] const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
    [[nodiscard]] bool isNavigationBarHidden() const { return bar_->isHidden(); }
    void setNavigationBarHidden(bool hidden, bool animated);

    void viewDidLayoutSubviews() override;

protected:
    NavigationController() = default;
    void loadView() override;
    [[nodiscard]] std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;

private:
    void replaceTop(const std::shared_ptr<ViewController>& incoming,
                    const std::vector<std::shared_ptr<ViewController>>& leaving, bool animated);
    void showOnTop(const std::shared_ptr<ViewController>& controller);
    void syncBarItems();
    [[nodiscard]] bool isOnScreen() const;

    std::shared_ptr<NavigationBar> bar_ = NavigationBar::make();
};

} // namespace ui
