/*
 * Runs the app in an SDL window. `open` creates the window and a canvas of its pixel size and sets
 * the screen scale, `launch` starts the application, `run` loops until stopped, and `terminate`
 * takes the app down. Each pass of the loop handles SDL events, runs the main queue and moves the
 * wheel's momentum, noting any change on the pacer held in `Loop`. It then draws when the pacer
 * says a frame is due, and waits or moves a manual clock on to the next frame. `drawFrame` reports
 * to the pacer what it drew and calls `onFrame`. `stop` sets an atomic flag and pushes an SDL quit
 * event so that a waiting loop wakes.
 */
#include "desktop/DesktopHost.h"

#include "desktop/FramePacer.h"
#include "desktop/InputBridge.h"
#include "desktop/SdlWindow.h"
#include "dispatch/Activity.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "render/Renderer.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace desktop {
namespace {

// How often a waiting host looks at the main queue (it cannot wait on both SDL and the queue).
constexpr int idlePollMilliseconds = 5;
// How often a host on the manual clock looks again while background work is under way.
constexpr int busyPollMilliseconds = 1;

// Real seconds from `steady_clock`, apart from the installed clock, so a screenshot waits real
// time even when the app runs on a manual clock.
double realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A mouse has one finger: Ctrl and Shift stand in for a second one.
InputBridge::Drag dragFor(SDL_Keymod modifiers) {
    // Ctrl is tested first, so Ctrl and Shift together give a pinch.
    if (modifiers & KMOD_CTRL)
        return InputBridge::Drag::pinch;
    if (modifiers & KMOD_SHIFT)
        return InputBridge::Drag::rotate;
    return InputBridge::Drag::finger;
}

} // namespace

// Per-host loop state: the renderer and the canvas it draws into, the pacer, the quit flag set by
// SDL_QUIT, and the clock time of the last momentum step.
struct DesktopHost::Loop {
    render::Renderer renderer;
    std::unique_ptr<render::Canvas> canvas;
    FramePacer pacer;
    bool quit = false;
    double lastMomentum = 0;
};

// The bridge starts with no window; `run` hands it the key window on every pass.
DesktopHost::DesktopHost()
    : input_(std::make_unique<InputBridge>(nullptr)), loop_(std::make_unique<Loop>()) {}

DesktopHost::~DesktopHost() = default;

int DesktopHost::runWindow(const std::shared_ptr<ui::ApplicationDelegate>& delegate) {
    // A visible window at scale 1; the scale is passed only as the hidden window's scale.
    if (auto status = open(false, 1); !status.ok()) {
        std::cerr << "varnelo: no window: " << status.error().description << "\n"
                  << "Without a display, take a screenshot instead: "
                     "varnelo --screenshot FILE.png [--after SECONDS]\n";
        return 1;
    }
    launch(delegate);
    // Text input must be on for SDL to deliver the SDL_TEXTINPUT events that `handleEvents` types.
    SDL_StartTextInput();
    // The condition never holds, so only closing the window or `stop` ends the run.
    run([] { return false; });
    SDL_StopTextInput();
    terminate();
    return 0;
}

foundation::Status DesktopHost::screenshot(const std::shared_ptr<ui::ApplicationDelegate>& delegate,
                                           const std::filesystem::path& path, double afterSeconds,
                                           double scale) {
    // A driver named in the environment is left alone; otherwise the dummy driver lets this run
    // without a display.
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (auto status = open(true, scale); !status.ok())
        return status;
    launch(delegate);
    const double end = realNow() + afterSeconds;
    run([end] { return realNow() >= end; });
    // One more frame, read back so the canvas holds what the window shows; the PNG is written only
    // when that frame succeeded, and the app is terminated either way.
    auto status = drawFrame(true);
    if (status.ok())
        status = loop_->canvas->writePng(path);
    terminate();
    return status;
}

void DesktopHost::stop() {
    // The flag is atomic so any thread may set it; the loop tests it on each pass, and the pushed
    // event ends a wait in progress.
    stopRequested_ = true;
    // Wakes the loop if it is waiting for events; fails harmlessly before SDL has started.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

foundation::Status DesktopHost::open(bool hidden, double scale) {
    SdlWindow::Options options;
    options.hidden = hidden;
    options.hiddenScale = scale;
    auto opened = SdlWindow::open(options);
    if (!opened)
        return opened.error();
    window_ = std::move(*opened);
    // The app lays out and sizes its pictures for the screen it is shown on.
    ui::Screen::main().setScale(window_->pixelScale());
    // The canvas is in pixels, not points, and `open` must come before `launch` so the app sees
    // the scale.
    loop_->canvas = std::make_unique<render::Canvas>(window_->pixelWidth(), window_->pixelHeight());
    return {};
}

void DesktopHost::launch(const std::shared_ptr<ui::ApplicationDelegate>& delegate) {
    ui::Application::shared()->launch(delegate);
    // Draining runs the work that launching queued before the first frame is drawn.
    dispatch::mainloop::drain();
}

void DesktopHost::run(const std::function<bool()>& until) {
    Loop& loop = *loop_;
    loop.quit = false;
    // Momentum is measured from the run's start, so time before it is not counted.
    loop.lastMomentum = dispatch::clock().now();
    while (!loop.quit && !stopRequested_ && !until()) {
        // Done each pass because the key window can change; `setWindow` does nothing while it is
        // the same window.
        input_->setWindow(ui::Application::shared()->keyWindow());
        if (handleEvents())
            loop.pacer.noteChange();
        if (runMainQueue())
            loop.pacer.noteChange();
        const double now = dispatch::clock().now();
        // While the wheel's finger is down, every pass moves it by the clock time since the last
        // pass and counts as a change.
        if (input_->isScrolling()) {
            input_->advanceMomentum(now - loop.lastMomentum);
            loop.pacer.noteChange();
        }
        loop.lastMomentum = now;
        if (loop.pacer.isDue(now)) {
            // A failed frame is printed and the loop goes on.
            if (auto status = drawFrame(false); !status.ok())
                std::cerr << "varnelo: " << status.error().description << "\n";
        }
        waitForNextFrame();
    }
}

bool DesktopHost::runMainQueue() {
    // Tasks that only delivered a picture are not counted: if a drain ran 3 tasks while 2 pictures
    // arrived, 3 > 2 gives true; with 2 tasks and 2 arrivals, it gives false.
    const auto& arrivals = loop_->renderer.pictureArrivals();
    const long long before = arrivals.count();
    const int ran = dispatch::mainloop::drain();
    return ran > arrivals.count() - before;
}

void DesktopHost::waitForNextFrame() {
    auto& clock = dispatch::clock();
    const auto next = loop_->pacer.nextFrame();
    // On a real clock, wait for SDL events for the time left, rounded up to whole milliseconds and
    // capped at 5 so the main queue is looked at again. A frame 2.3 ms away waits 3 ms, an overdue
    // one 0 ms, and with no frame due, 5 ms.
    if (!clock.isManual()) {
        const double left = next ? *next - clock.now() : 1;
        const int wait =
            std::clamp(static_cast<int>(std::ceil(left * 1000)), 0, idlePollMilliseconds);
        SDL_WaitEventTimeout(nullptr, wait);
        return;
    }
    // A manual clock does not move by itself, so while background work is busy, or no frame is
    // due, wait real time for events instead: 1 ms with a frame pending, 5 ms without.
    if (!dispatch::activity::describeBusy().empty() || !next) {
        SDL_WaitEventTimeout(nullptr, next ? busyPollMilliseconds : idlePollMilliseconds);
        return;
    }
    // Otherwise the clock jumps straight to the next frame, which is then due on the next pass.
    if (*next > clock.now())
        dispatch::advance(*next - clock.now());
}

bool DesktopHost::handleEvents() {
    bool handled = false;
    SDL_Event event;
    // Drains every queued event before returning.
    while (SDL_PollEvent(&event)) {
        // A pointer passing over the window changes nothing on a phone.
        handled |= event.type != SDL_MOUSEMOTION || (event.motion.state & SDL_BUTTON_LMASK);
        switch (event.type) {
        case SDL_QUIT:
            loop_->quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                input_->pressMouse(window_->toPoints(event.button.x, event.button.y),
                                   event.button.clicks, dragFor(SDL_GetModState()));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.state & SDL_BUTTON_LMASK)
                input_->moveMouse(window_->toPoints(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                input_->releaseMouse(window_->toPoints(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            int x = 0;
            int y = 0;
            // The pointer's position is read from SDL and converted to points, and the drag begins
            // there.
            SDL_GetMouseState(&x, &y);
            input_->turnWheel(window_->toPoints(x, y), -event.wheel.preciseX * flip,
                              event.wheel.preciseY * flip);
            break;
        }
        case SDL_TEXTINPUT:
            input_->typeText(event.text.text);
            break;
        case SDL_KEYDOWN:
            // Only these keys are handled here; printable keys arrive as text input events.
            switch (event.key.keysym.sym) {
            case SDLK_BACKSPACE:
                input_->pressBackspace();
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                input_->pressReturn();
                break;
            case SDLK_ESCAPE:
                input_->pressEscape();
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return handled;
}

foundation::Status DesktopHost::drawFrame(bool readBack) {
    Loop& loop = *loop_;
    // The application's key window is drawn. Without one, the canvas is cleared to black and no
    // next change is reported, so nothing more is due until something changes.
    auto window = ui::Application::shared()->keyWindow();
    const double now = dispatch::clock().now();
    std::optional<double> nextChange;
    if (window) {
        // Layout runs first so the renderer draws current frames.
        window->layoutIfNeeded();
        nextChange = loop.renderer.draw(*window, *loop.canvas, window_->pixelScale()).nextChange;
    } else {
        loop.canvas->clear(graphics::Color::black());
    }
    loop.pacer.frameDrawn(now, nextChange);
    // With read-back, the canvas is also the destination the shown pixels are read into.
    auto status = window_->show(*loop.canvas, readBack ? loop.canvas.get() : nullptr);
    if (onFrame) {
        // The callback is copied before the call, so it may reassign `onFrame` without destroying
        // the function that is running.
        auto notify = onFrame;
        notify();
    }
    return status;
}

void DesktopHost::terminate() {
    // Resign, background, terminate, in that order, then drain so the work they queued runs before
    // the window is destroyed.
    auto application = ui::Application::shared();
    application->resignActive();
    application->enterBackground();
    application->terminate();
    dispatch::mainloop::drain();
    window_.reset();
}

} // namespace desktop
