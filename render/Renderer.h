#pragma once

#include "graphics/Color.h"
#include "render/Canvas.h"
#include "render/ImageCache.h"

namespace ui {
class Layer;
class View;
} // namespace ui

namespace render {

struct DrawContext;
struct LayerPresentation;

// What a drawn frame tells its host.
struct FrameReport {
    // Something on it moves by itself (an animation under way, a spinner, a playing vector
    // animation), so the next frame will differ even if nothing else happens.
    bool isMoving = false;
};

// Draws a view tree with Cairo and Pango as the screen shows it at the main clock's time:
// each layer's background, shadow, border and rounded corners, clipped where it masks to its
// bounds, faded by its opacity, placed by its position, anchor and transform; then what its kind
// draws (text, images, gradients, video frames, spinners, bars, vector animations) and its
// sublayers, last on top. Animations kept on the layers are interpolated, so the frame shows
// their presentation values while the model already holds the final ones.
//
// A renderer keeps the converted images it drew, so drawing the same screen again is cheap.
// Main queue only.
class Renderer {
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the view at `scale` pixels a point with its frame's top left at the canvas's
    // origin, over `background`.
    FrameReport draw(ui::View& view, Canvas& canvas, double scale,
                     const graphics::Color& background = graphics::Color::black());

    [[nodiscard]] const ImageCache& images() const { return images_; }

private:
    void drawLayer(DrawContext& context, ui::Layer& layer);
    // Its shadow, then what it draws itself.
    void drawLayerBody(DrawContext& context, ui::Layer& layer, const LayerPresentation& shown);
    // Background, contents, sublayers and border.
    void drawLayerOwnDrawing(DrawContext& context, ui::Layer& layer,
                             const LayerPresentation& shown);

    ImageCache images_;
};

} // namespace render
