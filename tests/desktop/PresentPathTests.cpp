/*
 * Checks the present path that presentPathFor picks from an OpenGL renderer string: software
 * rasterizers go through the window surface, and hardware renderers are accelerated.
 */
#include "desktop/PresentPath.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using desktop::PresentPath;

TEST(PresentPath, SoftwareOpenGlPresentsThroughTheWindowSurfaceAndAGpuThroughItsRenderer) {
    struct Case {
        const char* glRenderer;
        PresentPath expected;
    };
    // The empty string counts as software. A hardware string that also mentions LLVM stays
    // accelerated, so a mere mention of LLVM does not mark a renderer as software.
    const std::vector<Case> cases{
        {"llvmpipe (LLVM 15.0.6, 256 bits)", PresentPath::windowSurface},
        {"softpipe", PresentPath::windowSurface},
        {"Software Rasterizer", PresentPath::windowSurface},
        {"Mesa DRI swrast", PresentPath::windowSurface},
        {"", PresentPath::windowSurface},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", PresentPath::accelerated},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", PresentPath::accelerated},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", PresentPath::accelerated},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.glRenderer);
        EXPECT_EQ(desktop::presentPathFor(test.glRenderer), test.expected);
    }
}

} // namespace
