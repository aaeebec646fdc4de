/*
 * Opens an SDL window and puts whole canvas frames on it by one of two paths chosen at creation: a
 * streaming texture drawn by an accelerated renderer, or a direct copy into the window's own
 * surface. open() builds the object, and create() picks the path, sizes the window and starts that
 * path, falling back to the surface when the renderer cannot start. show() routes every frame to
 * the matching method, which can also copy the frame into a second canvas. Sizes are kept three
 * ways: points from the options, window coordinates scaled by windowScale_, and drawable pixels
 * scaled by pixelScale_.
 */
#include "desktop/SdlWindow.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace desktop {
namespace {

foundation::Error sdlError(const std::string& what) {
    return {"SDL", 0, what + ": " + SDL_GetError()};
}

// Window coordinates a point: 1, or less so that the window fits the usable part of a smaller
// display with a margin for its decorations.
double fittingScale(graphics::Size points) {
    SDL_Rect usable{};
    // Example: a usable area of 1366 by 720 for 390 by 844 points gives min(1318/390, 672/844) =
    // min(3.38, 0.796), so 0.796; a usable 1920 by 1032 gives 1.166, clamped to 1. No answer from
    // SDL keeps scale 1.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return 1;
    constexpr double decorations = 48;
    return std::clamp(
        std::min((usable.w - decorations) / points.width, (usable.h - decorations) / points.height),
        0.25, 1.0);
}

// 32-bit pixels laid out as the canvas's (ARGB in the machine's order), the alpha byte either
// kept or ignored: an opaque canvas copies into them row by row, unchanged.
bool sharesCanvasLayout(Uint32 format) {
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_XRGB8888;
}

// Copies pixels between the canvas's layout and another, a row at a time when they share it.
[[nodiscard]] bool copyPixels(int width, int height, Uint32 fromFormat, const void* from,
                              int fromPitch, Uint32 toFormat, void* to, int toPitch) {
    if (!sharesCanvasLayout(fromFormat) || !sharesCanvasLayout(toFormat))
        return SDL_ConvertPixels(width, height, fromFormat, from, fromPitch, toFormat, to,
                                 toPitch) == 0;
    // Both formats hold 4 bytes a pixel here, so a row is width times 4; the pitches may be wider
    // than that and are stepped separately.
    const auto rowBytes = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row)
        std::memcpy(static_cast<Uint8*>(to) + static_cast<ptrdiff_t>(row) * toPitch,
                    static_cast<const Uint8*>(from) + static_cast<ptrdiff_t>(row) * fromPitch,
                    rowBytes);
    return true;
}

} // namespace

foundation::Expected<std::unique_ptr<SdlWindow>> SdlWindow::open(const Options& options) {
    // The constructor is private; if create() fails partway, the unique_ptr's destructor releases
    // whatever was made.
    std::unique_ptr<SdlWindow> window(new SdlWindow);
    if (auto status = window->create(options); !status.ok())
        return status.error();
    return window;
}

foundation::Status SdlWindow::create(const Options& options) {
    // Hidden windows have no display to synchronise with: their own surface reads back exactly.
    path_ = options.hidden ? PresentPath::windowSurface : presentPathFor(probeGlRenderer());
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
    auto started = path_ == PresentPath::accelerated ? startRenderer() : startWindowSurface();
    // A renderer that fails to start is torn down by startWindowSurface, and the surface path is
    // tried on the same window.
    if (!started.ok() && path_ == PresentPath::accelerated) {
        path_ = PresentPath::windowSurface;
        started = startWindowSurface();
    }
    if (!started.ok())
        return started;
    // Taken from the drawable rather than the scale: on a HiDPI display 390 points at window scale
    // 1 may be 780 pixels, giving 2; a hidden window at hiddenScale 2 is 780 wide, also giving 2.
    pixelScale_ = static_cast<double>(pixelWidth_) / options.points.width;
    return {};
}

foundation::Status SdlWindow::startRenderer() {
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        return sdlError("cannot draw in the window");
    // The output size is in drawable pixels, which on HiDPI displays exceeds the window's size;
    // the texture matches it so it is drawn one to one.
    if (SDL_GetRendererOutputSize(renderer_, &pixelWidth_, &pixelHeight_) != 0)
        return sdlError("cannot size the window");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 pixelWidth_, pixelHeight_);
    if (!texture_)
        return sdlError("cannot make the window's picture");
    return {};
}

foundation::Status SdlWindow::startWindowSurface() {
    if (texture_)
        SDL_DestroyTexture(std::exchange(texture_, nullptr));
    if (renderer_)
        SDL_DestroyRenderer(std::exchange(renderer_, nullptr));
    // SDL would otherwise back the surface with a texture of a renderer of its own; read when
    // the window's surface is first made.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
        return sdlError("cannot draw in the window");
    pixelWidth_ = surface->w;
    pixelHeight_ = surface->h;
    return {};
}

// Torn down in reverse order of creation: the texture belongs to the renderer, the renderer to the
// window, and the window needs the video subsystem.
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
    // Example: at window scale 0.796, a click at x = 155 maps to about 194.7 points.
    return {x / windowScale_, y / windowScale_};
}

foundation::Status SdlWindow::show(const render::Canvas& canvas, render::Canvas* readBack) {
    return path_ == PresentPath::accelerated ? showThroughRenderer(canvas, readBack)
                                             : showOnWindowSurface(canvas, readBack);
}

foundation::Status SdlWindow::showThroughRenderer(const render::Canvas& canvas,
                                                  render::Canvas* readBack) {
    if (SDL_UpdateTexture(texture_, nullptr, canvas.pixels(), canvas.stride()) != 0)
        return sdlError("cannot upload the frame");
    SDL_RenderClear(renderer_);
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
        return sdlError("cannot draw the frame");
    if (readBack) {
        // Clipped to both sizes, so a smaller read-back canvas receives the frame's top-left part.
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

foundation::Status SdlWindow::showOnWindowSurface(const render::Canvas& canvas,
                                                  render::Canvas* readBack) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // The surface's pixels may only be touched while it is locked.
    if (!surface || SDL_LockSurface(surface) != 0)
        return sdlError("cannot draw in the window");
    const int width = std::min(surface->w, canvas.pixelWidth());
    const int height = std::min(surface->h, canvas.pixelHeight());
    const Uint32 format = surface->format->format;
    // Only the overlap of surface and canvas is written; the rest of the surface keeps what it
    // held.
    bool copied = copyPixels(width, height, SDL_PIXELFORMAT_ARGB8888, canvas.pixels(),
                             canvas.stride(), format, surface->pixels, surface->pitch);
    bool readBackCopied = true;
    if (copied && readBack) {
        // Read from the surface after the copy, converting back from its format, so readBack holds
        // what the window was given.
        readBackCopied = copyPixels(std::min(width, readBack->pixelWidth()),
                            std::min(height, readBack->pixelHeight()), format, surface->pixels,
                            surface->pitch, SDL_PIXELFORMAT_ARGB8888, readBack->mutablePixels(),
                            readBack->stride());
        readBack->pixelsChanged();
    }
    // Unlocked before either failure is reported, so no later return leaves the surface locked.
    SDL_UnlockSurface(surface);
    if (!copied)
        return sdlError("cannot copy the frame into the window");
    if (!readBackCopied)
        return sdlError("cannot read the frame back");
    if (SDL_UpdateWindowSurface(window_) != 0)
        return sdlError("cannot show the frame");
    return {};
}

} // namespace desktop
