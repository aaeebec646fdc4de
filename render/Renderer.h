#pragma once

#include "graphics/Color.h"
#include "render/Canvas.h"
#include "render/ImageCache.h"
#include "render/PictureArrivals.h"

#include <optional>
#include <vector>

namespace ui {
class Layer;
class View;
} // namespace ui

namespace render {

struct DrawContext;
struct LayerPresentation;

// What a drawn frame tells its host.
struct FrameReport {
    // Something on it moves by itself (an animation under way, a spinner, a playing video or
    // vector animation), so a later frame will differ even if nothing else happens.
    bool isMoving = false;
    // When it next differs by itself, in main-clock seconds: the frame's own time while
    // animations or scrolling run (every display frame), a spinner's next step, a playing
    // video's or vector animation's next picture. None while nothing moves.
    std::optional<double> nextChange;
};

// Draws a view tree with Cairo and Pango as the screen shows it at the main clock's time:
// each layer's background, shadow, border and rounded corners, clipped where it masks to its
// bounds, faded by its opacity, placed by its position, anchor and transform; then what its kind
// draws (text, images, gradients, video frames, spinners, bars, vector animations) and its
// sublayers, last on top. Animations kept on the layers are interpolated, so the frame shows
// their presentation values while the model already holds the final ones. Sublayers beneath
// one that hides all of the canvas (opaque and square, unturned, covering it as it shows now)
// are neither drawn nor asked for pictures.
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
    // The pictures that arrived for the videos drawn playing (PictureArrivals).
    [[nodiscard]] const PictureArrivals& pictureArrivals() const { return arrivals_; }

private:
    void drawLayer(DrawContext& context, ui::Layer& layer, const LayerPresentation& shown);
    // Its shadow, then what it draws itself.
    void drawLayerBody(DrawContext& context, ui::Layer& layer, const LayerPresentation& shown);
    // Background, contents, sublayers and border.
    void drawLayerOwnDrawing(DrawContext& context, ui::Layer& layer,
                             const LayerPresentation& shown);

    ImageCache images_;
    PictureArrivals arrivals_;
};

} // namespace render
