#pragma once

#include "foundation/Error.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

namespace ui {
class ApplicationDelegate;
}

namespace desktop {

class InputBridge;
class SdlWindow;

// Runs the app in a desktop window the size of a phone (390 × 844 points, scaled to fit the
// display and drawn at its pixel density), as the platform's screen and input would:
//
// - the key window's view tree is drawn by the renderer when it changes (input and main-queue
//   work, at up to 60 frames a second) and when what it shows moves by itself, at the pace of
//   what moves: every display frame for animations and the wheel's momentum, each picture of a
//   playing video or vector animation, each step of a spinner; the host sleeps otherwise. The
//   main-queue tasks that only deliver a playing video's picture draw no frame of their own:
//   the video's next frame shows it;
// - the mouse is a finger, the wheel a drag with momentum, the keyboard types into the first
//   responder (return and escape included), all through the UI kit's own touch delivery;
// - closing the window resigns, backgrounds and terminates the app, and the run returns.
//
// The main queue keeps running between frames, on the installed clock (the program installs
// the steady one), which also paces the frames. On the manual clock the host moves the clock
// itself, to its next frame, once the app and its background work have nothing left to do:
// seconds of the app's life then pass at once and alike on every run. One host runs at a
// time, on the main thread.
class DesktopHost {
public:
    DesktopHost();
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Launches the app with the delegate (the storyboard "Main" when registered) in a window
    // and runs it until the window is closed. Returns the process's exit status: 0, or 1 when
    // no window can be opened (the reason and how to take a screenshot instead are printed).
    int runWindow(const std::shared_ptr<ui::ApplicationDelegate>& delegate);

    // Launches the app headless (SDL's dummy video driver unless SDL_VIDEODRIVER names
    // another), runs it for `afterSeconds` of real time, and writes the frame then on screen,
    // read back from the window, as a PNG at `scale` pixels a point.
    [[nodiscard]] foundation::Status
    screenshot(const std::shared_ptr<ui::ApplicationDelegate>& delegate,
               const std::filesystem::path& path, double afterSeconds, double scale = 2);

    // Ends runWindow as closing the window does, and a screenshot's wait early. Any thread
    // (a signal waiter may call it).
    void stop();

    // Called on the main queue after each frame is shown (tests and tools look at the app
    // between frames).
    std::function<void()> onFrame;

private:
    struct Loop;

    [[nodiscard]] foundation::Status open(bool hidden, double scale);
    void launch(const std::shared_ptr<ui::ApplicationDelegate>& delegate);
    // Runs frames until the window closes or `until` holds.
    void run(const std::function<bool()>& until);
    // Handles what SDL queued; true when something happened that may change the screen.
    [[nodiscard]] bool handleEvents();
    // Runs the main queue's ready tasks; true when one did more than deliver a playing video's
    // picture.
    [[nodiscard]] bool runMainQueue();
    // Until the next frame is due, or a little while when none is, looking at SDL's events.
    void waitForNextFrame();
    [[nodiscard]] foundation::Status drawFrame(bool readBack);
    void terminate();

    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<InputBridge> input_;
    std::unique_ptr<Loop> loop_;
    std::atomic<bool> stopRequested_{false};
};

} // namespace desktop
