#pragma once

#include "desktop/PresentPath.h"
#include "foundation/Error.h"
#include "graphics/Geometry.h"
#include "render/Canvas.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace desktop {

// An SDL2 window that shows canvases: each frame is composited by the renderer into one opaque
// picture and handed over whole, by the cheapest path the machine offers (presentPathFor):
// a GPU's accelerated renderer, else a copy into the window's own surface. Hidden windows
// always take the window's surface, which reads back exactly. Sized in points and scaled to fit
// the display (and its HiDPI pixels). SDL's video subsystem is held while the window lives.
// Main thread only.
class SdlWindow {
public:
    struct Options {
        std::string title = "Varnelo";
        graphics::Size points{390, 844};
        // Hidden windows are for screenshots; their pixels a point are `hiddenScale`.
        bool hidden = false;
        double hiddenScale = 2;
    };

    // Fails with SDL's own text when no window can be made (no display, no driver).
    [[nodiscard]] static foundation::Expected<std::unique_ptr<SdlWindow>>
    open(const Options& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The drawable's size in pixels, and its pixels a point.
    [[nodiscard]] int pixelWidth() const { return pixelWidth_; }
    [[nodiscard]] int pixelHeight() const { return pixelHeight_; }
    [[nodiscard]] double pixelScale() const { return pixelScale_; }
    [[nodiscard]] PresentPath presentPath() const { return path_; }
    // From window coordinates (mouse events) to points.
    [[nodiscard]] graphics::Point toPoints(int x, int y) const;

    // Hands the canvas to the display; with `readBack`, copies what the window was given into
    // it first (SDL's pixels are gone once presented).
    [[nodiscard]] foundation::Status show(const render::Canvas& canvas,
                                          render::Canvas* readBack = nullptr);

private:
    SdlWindow() = default;
    [[nodiscard]] foundation::Status create(const Options& options);
    [[nodiscard]] foundation::Status startRenderer();
    [[nodiscard]] foundation::Status startWindowSurface();
    [[nodiscard]] foundation::Status showThroughRenderer(const render::Canvas& canvas,
                                                         render::Canvas* readBack);
    [[nodiscard]] foundation::Status showOnWindowSurface(const render::Canvas& canvas,
                                                         render::Canvas* readBack);

    PresentPath path_ = PresentPath::windowSurface;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool videoStarted_ = false;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double pixelScale_ = 1;
    double windowScale_ = 1;
};

} // namespace desktop
