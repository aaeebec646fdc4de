// What handing one phone-sized frame to a window costs on a machine without a GPU: the window's
// own path (a copy into its surface), SDL doing the same by itself (the anchor), and SDL's
// renderer, the way frames went before. SDL's dummy video runs it anywhere; with DISPLAY and
// SDL_VIDEODRIVER=x11 it measures an X server's (Xvfb's) surface and OpenGL in software.
#include "desktop/SdlWindow.h"
#include "render/Canvas.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int width = 390;
constexpr int height = 844;

// SDL's video for the benchmark's life, on the dummy driver unless another is named.
struct Video {
    Video() {
        if (!std::getenv("SDL_VIDEODRIVER"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

std::unique_ptr<render::Canvas> frame() {
    auto canvas = std::make_unique<render::Canvas>(width, height);
    canvas->clear(graphics::Color::rgb(0.2, 0.4, 0.6));
    return canvas;
}

SDL_Window* hiddenWindow() {
    return SDL_CreateWindow("", 0, 0, width, height, SDL_WINDOW_HIDDEN);
}

void BM_Present_ours(benchmark::State& state) {
    Video video;
    desktop::SdlWindow::Options options;
    options.hidden = true;
    options.hiddenScale = 1;
    auto window = desktop::SdlWindow::open(options);
    if (!window) {
        state.SkipWithError(window.error().description.c_str());
        return;
    }
    const auto canvas = frame();
    for (auto _ : state) {
        if (!(*window)->show(*canvas).ok())
            state.SkipWithError("show failed");
    }
}

void BM_Present_bare(benchmark::State& state) {
    Video video;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = hiddenWindow();
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const auto canvas = frame();
    for (auto _ : state) {
        for (int row = 0; row < height; ++row)
            std::memcpy(static_cast<Uint8*>(surface->pixels) + row * surface->pitch,
                        canvas->pixels() + row * canvas->stride(), width * 4);
        SDL_UpdateWindowSurface(window);
    }
    SDL_DestroyWindow(window);
}

void BM_Present_sdlRenderer(benchmark::State& state) {
    Video video;
    SDL_Window* window = hiddenWindow();
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, width, height)
                                    : nullptr;
    if (!texture) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const auto canvas = frame();
    for (auto _ : state) {
        SDL_UpdateTexture(texture, nullptr, canvas->pixels(), canvas->stride());
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

BENCHMARK(BM_Present_ours)->Name("BM_Present/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present_bare)->Name("BM_Present/bare")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present_sdlRenderer)->Name("BM_Present/sdlRenderer")->Unit(benchmark::kMicrosecond);

} // namespace
