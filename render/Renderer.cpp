#include "render/Renderer.h"

#include "dispatch/Clock.h"
#include "render/ContentPainters.h"
#include "render/DrawContext.h"
#include "render/Presentation.h"
#include "ui/View.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace render {
namespace {

// Below this a layer cannot change a pixel.
constexpr double invisibleOpacity = 1.0 / 512;

void setColor(cairo_t* cairo, const graphics::Color& color, double alpha = 1) {
    cairo_set_source_rgba(cairo, std::clamp(color.r, 0.0, 1.0), std::clamp(color.g, 0.0, 1.0),
                          std::clamp(color.b, 0.0, 1.0), std::clamp(color.a * alpha, 0.0, 1.0));
}

// Moves the origin from the superlayer's coordinates to the layer's own.
void placeLayer(cairo_t* cairo, const LayerPresentation& shown) {
    cairo_translate(cairo, shown.position.x, shown.position.y);
    const auto& transform = shown.transform;
    if (!transform.isIdentity()) {
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, transform.a, transform.b, transform.c, transform.d, transform.tx,
                          transform.ty);
        cairo_transform(cairo, &matrix);
    }
    cairo_translate(cairo, -shown.bounds.size.width * shown.anchorPoint.x - shown.bounds.origin.x,
                    -shown.bounds.size.height * shown.anchorPoint.y - shown.bounds.origin.y);
}

bool hasBackground(const LayerPresentation& shown) {
    return shown.backgroundColor && shown.backgroundColor->a > 0;
}

// Cairo has no blur: the shadow is the layer's shape in rings that fade out over the radius.
void drawShadow(cairo_t* cairo, const LayerPresentation& shown) {
    if (shown.shadowOpacity <= 0 || !hasBackground(shown))
        return;
    const graphics::Rect shape =
        shown.bounds.standardized().offsetBy(shown.shadowOffset.width, shown.shadowOffset.height);
    const double radius = std::max(0.0, shown.shadowRadius);
    const int rings = radius > 0 ? 6 : 1;
    for (int ring = 0; ring < rings; ++ring) {
        const double spread = rings == 1 ? 0 : radius * (1 - 2.0 * ring / (rings - 1));
        roundedRectPath(cairo, shape.insetBy(-spread / 2, -spread / 2),
                        shown.cornerRadius + spread / 2);
        setColor(cairo, shown.shadowColor, shown.shadowOpacity / rings);
        cairo_fill(cairo);
    }
}

// Without a background a layer's shadow follows what it draws (text over a picture): the drawn
// pixels' coverage, offset, and smeared over the radius by copies around a circle.
void drawShadowOfContent(cairo_t* cairo, cairo_pattern_t* drawn, const LayerPresentation& shown) {
    const double radius = std::max(0.0, shown.shadowRadius);
    const int copies = radius > 0 ? 8 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        const double angle = 2 * std::numbers::pi * copy / copies;
        cairo_save(cairo);
        cairo_translate(cairo, shown.shadowOffset.width + radius * std::cos(angle),
                        shown.shadowOffset.height + radius * std::sin(angle));
        setColor(cairo, shown.shadowColor, shown.shadowOpacity / copies);
        cairo_mask(cairo, drawn);
        cairo_restore(cairo);
    }
}

// Whether the layer, placed in cairo's current coordinates (its superlayer's), paints every
// pixel of the canvas opaque, so nothing drawn before it can show. The whole canvas, not the
// clip, keeps the test simple and never wrong; an edge a hair inside the canvas counts as
// covering, since Cairo's 1/256-pixel coordinates put it on the canvas's edge.
bool hidesTheCanvas(cairo_t* cairo, const LayerPresentation& shown) {
    if (shown.hidden || shown.opacity < 1 || !shown.backgroundColor ||
        shown.backgroundColor->a < 1 || shown.cornerRadius > 0 || !shown.transform.isIdentity())
        return false;
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0)
        return false;
    // Where placeLayer puts the layer's bounds, in the superlayer's coordinates.
    const auto& bounds = shown.bounds;
    const graphics::Rect area = bounds.standardized().offsetBy(
        shown.position.x - bounds.size.width * shown.anchorPoint.x - bounds.origin.x,
        shown.position.y - bounds.size.height * shown.anchorPoint.y - bounds.origin.y);
    double left = area.minX(), top = area.minY(), right = area.maxX(), bottom = area.maxY();
    cairo_user_to_device(cairo, &left, &top);
    cairo_user_to_device(cairo, &right, &bottom);
    cairo_surface_t* canvas = cairo_get_target(cairo);
    constexpr double hair = 1e-6;
    return std::min(left, right) <= hair && std::min(top, bottom) <= hair &&
           std::max(left, right) >= cairo_image_surface_get_width(canvas) - hair &&
           std::max(top, bottom) >= cairo_image_surface_get_height(canvas) - hair;
}

// The topmost of the sublayers that hides the canvas, where drawing them starts; 0 if none.
size_t firstSublayerSeen(cairo_t* cairo, const std::vector<LayerPresentation>& shown) {
    for (size_t index = shown.size(); index-- > 0;) {
        if (hidesTheCanvas(cairo, shown[index]))
            return index;
    }
    return 0;
}

void drawBorder(cairo_t* cairo, const LayerPresentation& shown) {
    if (shown.borderWidth <= 0)
        return;
    const double half = shown.borderWidth / 2;
    roundedRectPath(cairo, shown.bounds.standardized().insetBy(half, half),
                    std::max(0.0, shown.cornerRadius - half));
    cairo_set_line_width(cairo, shown.borderWidth);
    setColor(cairo, shown.borderColor);
    cairo_stroke(cairo);
}

} // namespace

FrameReport Renderer::draw(ui::View& view, Canvas& canvas, double scale,
                           const graphics::Color& background) {
    arrivals_.startFrame();
    canvas.clear(background);
    cairo_t* cairo = cairo_create(canvas.surface());
    cairo_scale(cairo, scale, scale);
    // The view's frame is in its superview's coordinates: its top left goes to the origin.
    const auto frame = view.frame();
    cairo_translate(cairo, -frame.minX(), -frame.minY());
    DrawContext context{cairo, scale, dispatch::clock().now(), images_, arrivals_, std::nullopt};
    drawLayer(context, *view.layer(), present(*view.layer(), context.now));
    cairo_destroy(cairo);
    images_.endFrame();
    return {context.nextChange.has_value(), context.nextChange};
}

void Renderer::drawLayer(DrawContext& context, ui::Layer& layer, const LayerPresentation& shown) {
    if (shown.isAnimating)
        context.changesAt(context.now);
    if (shown.hidden || shown.opacity < invisibleOpacity)
        return;
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    placeLayer(cairo, shown);
    const bool faded = shown.opacity < 1;
    if (faded)
        cairo_push_group(cairo);
    drawLayerBody(context, layer, shown);
    if (faded) {
        cairo_pop_group_to_source(cairo);
        cairo_paint_with_alpha(cairo, shown.opacity);
    }
    cairo_restore(cairo);
}

void Renderer::drawLayerBody(DrawContext& context, ui::Layer& layer,
                             const LayerPresentation& shown) {
    cairo_t* cairo = context.cairo;
    if (shown.shadowOpacity <= 0 || hasBackground(shown)) {
        drawShadow(cairo, shown);
        drawLayerOwnDrawing(context, layer, shown);
        return;
    }
    cairo_push_group(cairo);
    drawLayerOwnDrawing(context, layer, shown);
    cairo_pattern_t* drawn = cairo_pop_group(cairo);
    drawShadowOfContent(cairo, drawn, shown);
    cairo_set_source(cairo, drawn);
    cairo_paint(cairo);
    cairo_pattern_destroy(drawn);
}

void Renderer::drawLayerOwnDrawing(DrawContext& context, ui::Layer& layer,
                                   const LayerPresentation& shown) {
    cairo_t* cairo = context.cairo;
    const graphics::Rect bounds = shown.bounds.standardized();
    if (hasBackground(shown)) {
        roundedRectPath(cairo, bounds, shown.cornerRadius);
        setColor(cairo, *shown.backgroundColor);
        cairo_fill(cairo);
    }
    cairo_save(cairo);
    if (layer.masksToBounds()) {
        roundedRectPath(cairo, bounds, shown.cornerRadius);
        cairo_clip(cairo);
    }
    if (const auto& contents = layer.contents())
        drawImage(context, contents, bounds);
    paintLayerContents(context, layer, bounds);
    if (ui::View* view = layer.view())
        paintViewContents(context, *view, bounds);
    // A copy: drawing asks video layers for pictures, which must not change the tree under us.
    auto sublayers = layer.sublayers();
    std::stable_sort(sublayers.begin(), sublayers.end(), [](const auto& below, const auto& above) {
        return below->zPosition < above->zPosition;
    });
    std::vector<LayerPresentation> shownSublayers;
    shownSublayers.reserve(sublayers.size());
    for (const auto& sublayer : sublayers)
        shownSublayers.push_back(present(*sublayer, context.now));
    for (size_t index = firstSublayerSeen(cairo, shownSublayers); index < sublayers.size(); ++index)
        drawLayer(context, *sublayers[index], shownSublayers[index]);
    drawBorder(cairo, shown);
    cairo_restore(cairo);
}

} // namespace render
