/*
 * Runs small apps through the desktop host with the SDL dummy video driver, so no display is
 * needed, and checks screenshots, the run loop and the frame pace. screenshot launches an app and
 * writes a PNG whose pixels are read back. runWindow drives the app until onFrame calls stop, then
 * terminates it. For pace, frameTimes runs a scene on the manual clock, records the clock at each
 * frame and stops at a set time, and framesWithin counts those frames in a span.
 */
#include "PngPixels.h"
#include "desktop/DesktopHost.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Url.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/PlayerLayer.h"
#include "support/TestSupport.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Label.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <cairo.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using desktoptest::PngPixels;
using graphics::Color;
using graphics::Rect;

// An app whose screen is white with a red square at (100, 200), 50 points a side.
class SquareApp : public ui::ApplicationDelegate {
public:
    // Builds a white screen with the red square and a title label, then sets it as root controller
    // of a new window.
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions&) override {
        auto screen = ui::ViewController::make();
        screen->view()->setBackgroundColor(Color::white());
        auto square = ui::View::make(Rect::make(100, 200, 50, 50));
        square->setBackgroundColor(Color::red());
        screen->view()->addSubview(square);
        auto title = ui::Label::make(Rect::make(20, 60, 350, 40));
        title->setText("Varnelo");
        title->textColor = Color::black(); // the dark appearance's default would not show on white
        screen->view()->addSubview(title);
        window = ui::Window::make();
        window->setRootViewController(screen);
        return true;
    }
    // Records that the host delivered willTerminate.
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
    // Pixels are two per point: (250, 450) is point (125, 225), inside the square; (190, 450) is x
    // 95, left of it; (250, 510) is y 255, below it.
    EXPECT_EQ(png.at(250, 450), 0xff0000u); // inside the square
    EXPECT_EQ(png.at(190, 450), 0xffffffu); // left of it
    EXPECT_EQ(png.at(250, 510), 0xffffffu); // below it
    bool titleInked = false;
    // Row 160 is point y 80, inside the title label's band from 60 to 100; any non-white pixel
    // between x 40 and 300 means text was drawn.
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
    // runWindow returns 0 once stopped, and the app has been terminated by the time it returns.
    EXPECT_EQ(host.runWindow(app), 0);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(app->terminated);
    // Termination leaves the shared application in the background state.
    EXPECT_EQ(ui::Application::shared()->state(), ui::ApplicationState::background);
}

// An app whose black screen holds what `fill` puts there.
class SceneApp : public ui::ApplicationDelegate {
public:
    explicit SceneApp(std::function<void(ui::View&)> fill) : fill_(std::move(fill)) {}
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions&) override {
        auto screen = ui::ViewController::make();
        screen->view()->setBackgroundColor(Color::black());
        // The scene is filled inside the launch callback, before the window is made.
        fill_(*screen->view());
        window = ui::Window::make();
        window->setRootViewController(screen);
        return true;
    }

private:
    std::function<void(ui::View&)> fill_;
};

// A movie of four seconds at 20 pictures a second, each picture unlike the one before.
std::filesystem::path twentyFramesASecondMovie() {
    const auto path = testsupport::sandbox() / "twenty.mp4";
    // Reuses a movie already in the sandbox, so ffmpeg runs only when the file is missing.
    if (std::filesystem::exists(path))
        return path;
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x64:rate=20 "
        "-t 4 -pix_fmt yuv420p '" +
        path.string() + "'";
    // A non-zero exit throws, failing the calling test with the command in the message.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
    return path;
}

// Runs the app in a host window on the manual clock (which the host moves itself) until its
// clock reaches `until` seconds; the main-clock times of the frames drawn.
std::vector<double> frameTimes(const std::shared_ptr<ui::ApplicationDelegate>& app, double until,
                               const std::function<void(double)>& afterFrame = {}) {
    desktop::DesktopHost host;
    std::vector<double> times;
    host.onFrame = [&] {
        const double now = dispatch::clock().now();
        times.push_back(now);
        if (afterFrame)
            afterFrame(now);
        // Stops at the first frame at or past until, so the last recorded time may exceed it.
        if (now >= until)
            host.stop();
    };
    EXPECT_EQ(host.runWindow(app), 0);
    return times;
}

int framesWithin(const std::vector<double>& times, double from, double to) {
    // Counts the frames in the half-open span [from, to).
    return static_cast<int>(std::count_if(times.begin(), times.end(),
                                          [&](double time) { return time >= from && time < to; }));
}

TEST(DesktopHost, DrawsAtThePaceOfWhatMoves) {
    struct Case {
        const char* name;
        std::function<void(ui::View&)> fill;
        int framesASecond;
    };
    const auto movie = twentyFramesASecondMovie();
    // Each case's expected rate follows what moves, not the display: 20 for the video, 60 for the
    // slide, 8 for the spinner.
    const std::vector<Case> cases{
        {"a video of 20 pictures a second",
         [&](ui::View& screen) {
             auto player =
                 media::Player::make(media::PlayerItem::make(foundation::Url::fileUrl(movie)));
             auto layer = media::PlayerLayer::make(player);
             layer->setFrame(Rect::make(50, 100, 200, 200));
             screen.layer()->addSublayer(layer);
             player->play();
         },
         20},
        {"a slide",
         [](ui::View& screen) {
             auto box = ui::View::make(Rect::make(0, 0, 50, 50));
             box->setBackgroundColor(Color::red());
             screen.addSubview(box);
             ui::View::animate(10, [&] { box->setFrame(Rect::make(300, 600, 50, 50)); });
         },
         60},
        {"a spinner, which steps 8 times a second",
         [](ui::View& screen) {
             auto spinner = ui::ActivityIndicatorView::make();
             spinner->setFrame(Rect::make(100, 100, 40, 40));
             screen.addSubview(spinner);
             spinner->startAnimating();
         },
         8},
    };
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Installed per case, so each run's times come from its own manual clock.
        dispatch::installManualClock();
        const auto times = frameTimes(std::make_shared<SceneApp>(test.fill), 3);
        // From 1 to 3 seconds the count should be twice the rate, within one: 40, 120 or 16
        // frames.
        EXPECT_NEAR(framesWithin(times, 1, 3), 2 * test.framesASecond, 1);
    }
}

TEST(DesktopHost, OtherMainQueueWorkDrawsAtTheNextDisplayFrameWhileAVideoPlays) {
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    const auto movie = twentyFramesASecondMovie();
    std::shared_ptr<ui::Label> label;
    auto app = std::make_shared<SceneApp>([&](ui::View& screen) {
        auto player = media::Player::make(media::PlayerItem::make(foundation::Url::fileUrl(movie)));
        auto layer = media::PlayerLayer::make(player);
        layer->setFrame(Rect::make(50, 100, 200, 200));
        screen.layer()->addSublayer(layer);
        player->play();
        label = ui::Label::make(Rect::make(20, 400, 300, 40));
        screen.addSubview(label);
    });
    std::optional<double> posted;
    const auto times = frameTimes(app, 2, [&](double now) {
        // Posts only once, at the first frame at or after one second.
        if (posted || now < 1)
            return;
        posted = now;
        dispatch::Queue::main().async([&] { label->setText("changed"); });
    });
    ASSERT_TRUE(posted);
    // Finds the first frame strictly after the post; upper_bound relies on the times being
    // recorded in increasing order.
    const auto after = std::upper_bound(times.begin(), times.end(), *posted);
    ASSERT_NE(after, times.end());
    // The change must draw one display frame, 1/60 s, later, rather than waiting up to 1/20 s for
    // the video's next picture.
    EXPECT_NEAR(*after - *posted, 1.0 / 60, 1e-9) << "not at the video's next picture";
    label.reset();
}

TEST(DesktopHost, ReportsAFailedScreenshotWrite) {
    testsupport::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    desktop::DesktopHost host;
    const auto status =
        host.screenshot(std::make_shared<SquareApp>(), "/nonexistent-folder/screen.png", 0);
    EXPECT_FALSE(status.ok());
}

} // namespace
