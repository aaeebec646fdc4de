#include "PngPixels.h"
#include "desktop/DesktopHost.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace {

using desktoptest::PngPixels;
using graphics::Color;
using graphics::Rect;

// An app whose screen is white with a red square at (100, 200), 50 points a side.
class SquareApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions&) override {
        auto screen = ui::ViewController::make();
        screen->view()->setBackgroundColor(Color::white());
        auto square = ui::View::make(Rect::make(100, 200, 50, 50));
        square->setBackgroundColor(Color::red());
        screen->view()->addSubview(square);
        auto title = ui::Label::make(Rect::make(20, 60, 350, 40));
        title->setText("Varnelo");
        // The platform's default label colour is the dark style's white, unseen on white.
        title->textColor = Color::black();
        screen->view()->addSubview(title);
        window = ui::Window::make();
        window->setRootViewController(screen);
        return true;
    }
    void willTerminate(ui::Application&) override { terminated = true; }

    bool terminated = false;
};

TEST(DesktopHost, TakesAScreenshotThroughTheHeadlessWindow) {
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    const auto path = testsupport::sandbox() / "screen.png";
    desktop::DesktopHost host;
    int frames = 0;
    host.onFrame = [&] { ++frames; };
    const auto status = host.screenshot(std::make_shared<SquareApp>(), path, 0.2, 2);
    ASSERT_TRUE(status.ok()) << status.error().description;
    EXPECT_GE(frames, 1);

    PngPixels png(path);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 780);
    EXPECT_EQ(png.height(), 1688);
    EXPECT_EQ(png.at(250, 450), 0xff0000u); // inside the square
    EXPECT_EQ(png.at(190, 450), 0xffffffu); // left of it
    EXPECT_EQ(png.at(250, 510), 0xffffffu); // below it
    bool titleInked = false;
    for (int x = 40; x < 300 && !titleInked; ++x)
        titleInked = png.at(x, 160) != 0xffffffu;
    EXPECT_TRUE(titleInked);
}

TEST(DesktopHost, RunsTheWindowUntilStoppedThenTerminatesTheApp) {
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    desktop::DesktopHost host;
    // An idle host draws once, then waits: the first frame stops it.
    int frames = 0;
    host.onFrame = [&] {
        ++frames;
        host.stop();
    };
    auto app = std::make_shared<SquareApp>();
    EXPECT_EQ(host.runWindow(app), 0);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(app->terminated);
    EXPECT_EQ(ui::Application::shared()->state(), ui::ApplicationState::background);
}

TEST(DesktopHost, ReportsAFailedScreenshotWrite) {
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    desktop::DesktopHost host;
    const auto status =
        host.screenshot(std::make_shared<SquareApp>(), "/nonexistent-folder/screen.png", 0);
    EXPECT_FALSE(status.ok());
}

} // namespace
