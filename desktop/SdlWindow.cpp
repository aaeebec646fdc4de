#include "desktop/SdlWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

foundation::Error sdlError(const std::string& what) {
    return {"SDL", 0, what + ": " + SDL_GetError()};
}

// Window coordinates a point: 1, or less so that the window fits the usable part of a smaller
// display with a margin for its decorations.
double fittingScale(graphics::Size points) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return 1;
    constexpr double decorations = 48;
    return std::clamp(
        std::min((usable.w - decorations) / points.width, (usable.h - decorations) / points.height),
        0.25, 1.0);
}

} // namespace

foundation::Expected<std::unique_ptr<SdlWindow>> SdlWindow::open(const Options& options) {
    std::unique_ptr<SdlWindow> window(new SdlWindow);
    if (auto status = window->create(options); !status.ok())
        return status.error();
    return window;
}

foundation::Status SdlWindow::create(const Options& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return sdlError("cannot start SDL's video");
    videoStarted_ = true;
    windowScale_ = options.hidden ? options.hiddenScale : fittingScale(options.points);
    const int width = static_cast<int>(std::lround(options.points.width * windowScale_));
    const int height = static_cast<int>(std::lround(options.points.height * windowScale_));
    const Uint32 flags = options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_)
        return sdlError("cannot open a window");
    // Hidden windows have no display to synchronise with: software rendering reads back reliably.
    renderer_ =
        SDL_CreateRenderer(window_, -1,
                           options.hidden ? SDL_RENDERER_SOFTWARE
                                          : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_ && !options.hidden)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_)
        return sdlError("cannot draw in the window");
    if (SDL_GetRendererOutputSize(renderer_, &pixelWidth_, &pixelHeight_) != 0)
        return sdlError("cannot size the window");
    pixelScale_ = static_cast<double>(pixelWidth_) / options.points.width;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 pixelWidth_, pixelHeight_);
    if (!texture_)
        return sdlError("cannot make the window's picture");
    return {};
}

SdlWindow::~SdlWindow() {
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

graphics::Point SdlWindow::toPoints(int x, int y) const {
    return {x / windowScale_, y / windowScale_};
}

foundation::Status SdlWindow::show(const render::Canvas& canvas, render::Canvas* readBack) {
    if (SDL_UpdateTexture(texture_, nullptr, canvas.pixels(), canvas.stride()) != 0)
        return sdlError("cannot upload the frame");
    SDL_RenderClear(renderer_);
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
        return sdlError("cannot draw the frame");
    if (readBack) {
        SDL_Rect all{0, 0, std::min(pixelWidth_, readBack->pixelWidth()),
                     std::min(pixelHeight_, readBack->pixelHeight())};
        if (SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_ARGB8888,
                                 readBack->mutablePixels(), readBack->stride()) != 0)
            return sdlError("cannot read the frame back");
        readBack->pixelsChanged();
    }
    SDL_RenderPresent(renderer_);
    return {};
}

} // namespace desktop
