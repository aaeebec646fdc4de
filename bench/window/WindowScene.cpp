// The app in its window as `varnelo` runs it, held in one scene for bench/window/run to measure:
//
//   window-scene grid     the trending grid playing
//   window-scene detail   the same, with the detail screen of the grid's first item open, opened
//                         by a click through the input bridge once the grid shows its videos
//
// It prints "window-scene: <scene> shown" once the scene is on screen, then runs until it is
// stopped (a signal, or the window closed).
#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/browse/SearchViewController.h"
#include "Varnelo/shell/AppDelegate.h"
#include "Varnelo/shell/MainStoryboard.h"
#include "desktop/DesktopHost.h"
#include "desktop/InputBridge.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "media/LibavLog.h"
#include "media/PlayerLayer.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

enum class Scene { grid, detail };

std::optional<Scene> parseScene(int argc, char** argv) {
    if (argc != 2)
        return std::nullopt;
    const std::string name = argv[1];
    if (name == "grid")
        return Scene::grid;
    if (name == "detail")
        return Scene::detail;
    return std::nullopt;
}

std::shared_ptr<varnelo::SearchViewController> searchScreen() {
    const auto window = ui::Application::shared()->keyWindow();
    if (!window || !window->rootViewController())
        return nullptr;
    const auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(
        window->rootViewController()->presentedViewController());
    const auto navigation =
        tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController())
             : nullptr;
    return navigation ? std::dynamic_pointer_cast<varnelo::SearchViewController>(
                            navigation->topViewController())
                      : nullptr;
}

// The first item's cell, once the grid has faded in and the cell shows its video.
std::shared_ptr<varnelo::GifImageCollectionViewCell>
firstCellPlaying(const varnelo::SearchViewController& screen) {
    const auto grid = screen.collectionView();
    if (!grid || grid->alpha() < 1 || !grid->layer()->animationKeys().empty())
        return nullptr;
    auto cell = std::dynamic_pointer_cast<varnelo::GifImageCollectionViewCell>(
        grid->cellForItem(ui::IndexPath::make(0, 0)));
    if (!cell || !cell->avLayer() || !cell->avLayer()->isReadyForDisplay())
        return nullptr;
    return cell;
}

// Where the cell can be clicked: the part of it below the header band.
graphics::Point clickPoint(const varnelo::SearchViewController& screen,
                           const varnelo::GifImageCollectionViewCell& cell) {
    graphics::Rect shown = cell.convert(cell.bounds(), nullptr);
    if (const auto header = screen.headerView()) {
        const double top = header->convert(header->bounds(), nullptr).maxY();
        shown = shown.intersection(
            graphics::Rect::make(shown.minX(), top, shown.width(), shown.maxY() - top));
    }
    return shown.center();
}

// Looks at the app after each frame and takes it to the scene; true once it is there.
class SceneWalk {
public:
    SceneWalk(Scene scene, std::shared_ptr<ui::Window> window)
        : scene_(scene), input_(std::move(window)) {}

    bool reached() {
        const auto screen = searchScreen();
        if (!screen)
            return false;
        // A click presents the screen at once; it has appeared when its slide up has ended.
        if (const auto detail = screen->presentedViewController();
            scene_ == Scene::detail && detail)
            return detail->appearanceState() == ui::AppearanceState::appeared;
        const auto cell = firstCellPlaying(*screen);
        if (!cell || scene_ == Scene::grid)
            return cell != nullptr;
        const graphics::Point point = clickPoint(*screen, *cell);
        input_.pressMouse(point);
        input_.releaseMouse(point);
        return false;
    }

private:
    Scene scene_;
    desktop::InputBridge input_;
};

} // namespace

int main(int argc, char** argv) {
    const auto scene = parseScene(argc, argv);
    if (!scene) {
        std::cerr << "usage: window-scene grid|detail\n";
        return 2;
    }
    media::limitLibavLogToErrors();
    dispatch::mainloop::bindToCurrentThread();
    dispatch::installSteadyClock();
    varnelo::registerBrowseNibs();
    varnelo::registerMainStoryboard();

    desktop::DesktopHost host;
    std::optional<SceneWalk> walk;
    bool shown = false;
    host.onFrame = [&] {
        if (shown)
            return;
        if (!walk)
            walk.emplace(*scene, ui::Application::shared()->keyWindow());
        if (walk->reached()) {
            shown = true;
            std::cout << "window-scene: " << argv[1] << " shown" << std::endl;
        }
    };
    return host.runWindow(varnelo::AppDelegate::make());
}
