/*
 * Builds the "Main" storyboard definition, a table from scene identifiers to factories plus one
 * segue, and registers it. The splash is the initial scene; its MainSegue presents the tab bar
 * modally, full screen with a cross-dissolve. The tab factory instantiates the search, cards and
 * profile identifiers through the storyboard, so those scenes must be in the definition when it
 * runs. Only the splash, tabs and TabbarViewController scenes are added here directly; the
 * register calls add the rest to the same definition before it is handed over.
 */
#include "Varnelo/shell/MainStoryboard.h"

#include "Varnelo/browse/CardScenes.h"
#include "Varnelo/browse/ProfileScenes.h"
#include "Varnelo/browse/SearchScenes.h"
#include "Varnelo/browse/UploadScenes.h"
#include "Varnelo/browse/UploadGifScene.h"
#include "Varnelo/detail/DetailScenes.h"
#include "Varnelo/shell/SplashViewController.h"
#include "Varnelo/shell/TabbarViewController.h"
#include "graphics/Image.h"
#include "ui/NavigationController.h"
#include "ui/Storyboard.h"
#include "ui/TabBarController.h"

namespace varnelo {
namespace {

constexpr const char* splashScene = "SplashViewController";
constexpr const char* tabsScene = "MainTabBarController";
constexpr const char* cardsScene = "CardsViewController";
constexpr const char* searchScene = "SearchViewController";
constexpr const char* profileScene = "ProfileViewController";

// Sets the tab's title and, when an image name is given, its image; without one the item's image
// is left untouched.
std::shared_ptr<ui::ViewController> tab(std::shared_ptr<ui::ViewController> controller,
                                        std::string title, const char* imageName = nullptr) {
    controller->tabBarItem.title = std::move(title);
    if (imageName)
        controller->tabBarItem.image = graphics::Image::named(imageName);
    return controller;
}

// Search and profile are wrapped in navigation controllers while cards is placed bare; the tab
// order is search, cards, profile.
std::shared_ptr<ui::ViewController> makeTabs(ui::Storyboard& storyboard) {
    auto tabs = ui::TabBarController::make();
    // The search screen comes first, so the app opens on the trending grid.
    tabs->setViewControllers({
        tab(ui::NavigationController::make(storyboard.instantiateViewController(searchScene)),
            "Search", "search"),
        tab(storyboard.instantiateViewController(cardsScene), "Cards", "cards"),
        tab(ui::NavigationController::make(storyboard.instantiateViewController(profileScene)),
            "Profile", "love"),
    });
    return tabs;
}

ui::SegueDefinition mainSegue() {
    // The source, identifier and destination must match the scene keys registered below and the
    // name SplashViewController performs.
    ui::SegueDefinition segue(splashScene, "MainSegue", tabsScene, ui::SegueKind::presentModally);
    segue.presentationStyle = ui::ModalPresentationStyle::fullScreen;
    segue.transitionStyle = ui::ModalTransitionStyle::crossDissolve;
    return segue;
}

} // namespace

void registerMainStoryboard() {
    ui::StoryboardDefinition main;
    main.initialScene = splashScene;
    main.scenes[splashScene] = [](ui::Storyboard&) { return SplashViewController::make(); };
    main.scenes[tabsScene] = makeTabs;
    // Registered under a literal identifier that no constant above names.
    main.scenes["TabbarViewController"] = [](ui::Storyboard&) {
        return TabbarViewController::make();
    };
    main.segues = {mainSegue()};
    registerSearchScenes(main);
    registerCardScenes(main);
    registerProfileScenes(main);
    registerUploadScenes(main);
    registerDetailScenes(main);
    registerUploadGifScene(main);
    // Comes last because the definition is moved in, so every scene and segue must already be in
    // place.
    ui::Storyboard::registerStoryboard("Main", std::move(main));
}

} // namespace varnelo
