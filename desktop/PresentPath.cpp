#include "desktop/PresentPath.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace desktop {
namespace {

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    const auto folded = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(text.begin(), text.end(), part.begin(), part.end(), folded) != text.end();
}

// The renderer's name from a context of a hidden window of its own; empty without one.
std::string askGl() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return {};
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe)
        return {};
    SDL_GLContext context = SDL_GL_CreateContext(probe);
    if (!context)
        return {};
    using GetString = const GLubyte* (*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

std::string readAll(int descriptor) {
    std::string text;
    std::array<char, 256> chunk{};
    ssize_t got = 0;
    while ((got = read(descriptor, chunk.data(), chunk.size())) > 0 || (got < 0 && errno == EINTR))
        text.append(chunk.data(), static_cast<size_t>(std::max<ssize_t>(got, 0)));
    return text;
}

// What Mesa's and others' software rasterisers call themselves.
constexpr std::array softwareRenderers{"llvmpipe", "softpipe", "swrast", "software rasterizer"};

} // namespace

PresentPath presentPathFor(std::string_view glRenderer) {
    if (glRenderer.empty())
        return PresentPath::windowSurface;
    const bool software =
        std::any_of(softwareRenderers.begin(), softwareRenderers.end(),
                    [&](auto name) { return containsIgnoringCase(glRenderer, name); });
    return software ? PresentPath::windowSurface : PresentPath::accelerated;
}

// Asked in a child process, which exits at once: a GL driver stays loaded once loaded (Mesa's
// software one with LLVM is some 50 MB), and the window may never use it.
std::string probeGlRenderer() {
    // A child that shared the parent's display connection would garble it.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return {};
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const std::string name = askGl();
        const ssize_t written = write(ends[1], name.data(), name.size());
        _exit(written == static_cast<ssize_t>(name.size()) ? 0 : 1);
    }
    close(ends[1]);
    std::string name = child > 0 ? readAll(ends[0]) : std::string();
    close(ends[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return name;
}

} // namespace desktop
