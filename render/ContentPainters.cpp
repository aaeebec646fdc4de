/*
 * Paints the contents of layers and views by their dynamic type. Each table row wraps a typed
 * painter in a dynamic_cast, and the first row that matches paints and stops the search. If a type
 * derives from two listed kinds, it gets the painter of the earlier row. Pictures reach Cairo
 * through one path: drawableSurface skips null content and content smaller than a device pixel,
 * takes the surface from the context's image cache, and paintSurface clips, scales and pads it
 * into its rectangle. Painters of moving content tell the context when to redraw.
 */
#include "render/ContentPainters.h"

#include "media/Player.h"
#include "media/PlayerLayer.h"
#include "render/ContentPlacement.h"
#include "render/TextPainter.h"
#include "services/AnimationView.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/GradientLayer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/TabBar.h"
#include "ui/TextField.h"
#include "ui/TextMeasurement.h"
#include "ui/TextView.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace render {
namespace {

template <class Kind, class Base>
using Painter = std::function<bool(DrawContext&, Base&, const graphics::Rect&)>;

// A table row: paints the object when it is of the kind.
template <class Kind, class Base>
Painter<Kind, Base> kind(void (*paint)(DrawContext&, Kind&, const graphics::Rect&)) {
    // Returning false lets the table try its next row.
    return [paint](DrawContext& context, Base& object, const graphics::Rect& bounds) {
        auto* ofKind = dynamic_cast<Kind*>(&object);
        if (ofKind)
            paint(context, *ofKind, bounds);
        return ofKind != nullptr;
    };
}

// Declared ahead because paintPlayer uses it before its definition.
void drawVideoPicture(DrawContext& context,
                      const std::shared_ptr<const media::VideoPicture>& picture,
                      const graphics::Rect& rect);

void paintGradient(DrawContext& context, ui::GradientLayer& layer, const graphics::Rect& bounds) {
    // With no colours the layer paints nothing, not even a clear fill.
    if (layer.colors.empty())
        return;
    // Start and end points are fractions of the bounds: (0.5,0) to (0.5,1) on a 100×200 rect run
    // from (50,0) to (50,200).
    cairo_pattern_t* pattern =
        cairo_pattern_create_linear(bounds.minX() + layer.startPoint.x * bounds.width(),
                                    bounds.minY() + layer.startPoint.y * bounds.height(),
                                    bounds.minX() + layer.endPoint.x * bounds.width(),
                                    bounds.minY() + layer.endPoint.y * bounds.height());
    const size_t count = layer.colors.size();
    for (size_t index = 0; index < count; ++index) {
        // locations are used only when there is one per colour; otherwise the stops are evenly
        // spread: three colours at 0, 0.5 and 1, and a single colour at 0.
        const double offset = layer.locations.size() == count ? layer.locations[index]
                              : count == 1
                                  ? 0
                                  : static_cast<double>(index) / static_cast<double>(count - 1);
        const auto& color = layer.colors[index];
        cairo_pattern_add_color_stop_rgba(pattern, offset, color.r, color.g, color.b, color.a);
    }
    cairo_rectangle(context.cairo, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_set_source(context.cairo, pattern);
    cairo_fill(context.cairo);
    // Cairo holds its own reference to the source, so destroying the pattern here drops only ours.
    cairo_pattern_destroy(pattern);
}

void paintPlayer(DrawContext& context, media::PlayerLayer& layer, const graphics::Rect&) {
    // A playing video moves by itself, whether or not its next picture is decoded yet.
    if (auto player = layer.player(); player && player->rate() != 0)
        context.showsPlayingVideo(layer, *player);
    // With no decoded picture yet, nothing is drawn.
    if (auto picture = layer.currentPicture())
        drawVideoPicture(context, picture->image, picture->rect);
}

void paintLabel(DrawContext& context, ui::Label& label, const graphics::Rect& bounds) {
    // Attributed text wins over plain text; with neither, an empty string is drawn.
    ui::AttributedString text =
        label.attributedText().value_or(ui::AttributedString(label.text().value_or("")));
    TextStyle style{label.font(), label.textColor, label.textAlignment, label.lineBreakMode,
                    label.numberOfLines()};
    drawText(context.cairo, text, style, bounds);
}

void paintImageView(DrawContext& context, ui::ImageView& view, const graphics::Rect& bounds) {
    const auto& image = view.image();
    if (image)
        drawImage(context, image, placeContent(view.contentMode, image->size(), bounds));
}

void paintAnimationView(DrawContext& context, services::AnimationView& view,
                        const graphics::Rect& bounds) {
    // While playing, the context is asked to redraw at the animation's next frame.
    if (view.isAnimationPlaying())
        context.changesAtNextFrameOf(view.animation()->frameRate());
    drawImage(context, view.currentImage(context.scale), bounds);
}

// Eight spokes round the centre, the brightest one stepping on eight times a second.
void paintSpinner(DrawContext& context, ui::ActivityIndicatorView& spinner,
                  const graphics::Rect& bounds) {
    constexpr int spokes = 8;
    // The next change comes at the next eighth of a second: at now 2.3, floor(18.4) = 18, so it is
    // due at 19/8 = 2.375.
    if (spinner.isAnimating())
        context.changesAt((std::floor(context.now * spokes) + 1) / spokes);
    const double radius = std::min(bounds.width(), bounds.height()) / 2;
    const int lead =
        spinner.isAnimating() ? static_cast<int>(std::floor(context.now * spokes)) % spokes : 0;
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    cairo_translate(cairo, bounds.midX(), bounds.midY());
    cairo_set_line_width(cairo, radius * 0.22);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    const auto& color = spinner.color;
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // Spoke 0 points straight up; the rest follow clockwise, since Cairo's y axis points down.
        const double angle = 2 * std::numbers::pi * spoke / spokes - std::numbers::pi / 2;
        // Opacity falls from full at the lead spoke to 25% at seven steps behind: one step behind
        // is 1 − 0.75/7 ≈ 0.89.
        const int behind = (lead - spoke + spokes) % spokes;
        cairo_set_source_rgba(cairo, color.r, color.g, color.b,
                              color.a * (1 - 0.75 * behind / (spokes - 1)));
        // Each spoke runs from 45% to 85% of the radius.
        cairo_move_to(cairo, std::cos(angle) * radius * 0.45, std::sin(angle) * radius * 0.45);
        cairo_line_to(cairo, std::cos(angle) * radius * 0.85, std::sin(angle) * radius * 0.85);
        cairo_stroke(cairo);
    }
    cairo_restore(cairo);
}

void paintFieldBorder(cairo_t* cairo, ui::BorderStyle style, const graphics::Rect& bounds) {
    if (style == ui::BorderStyle::none)
        return;
    // A half-point inset puts the outer edge of the 1-wide stroke exactly on the bounds.
    const graphics::Rect edge = bounds.insetBy(0.5, 0.5);
    if (style == ui::BorderStyle::roundedRect) {
        roundedRectPath(cairo, edge, 5);
        const auto fill = graphics::Color::tertiarySystemFill();
        cairo_set_source_rgba(cairo, fill.r, fill.g, fill.b, fill.a);
        // The fill keeps the path so the same shape can be stroked.
        cairo_fill_preserve(cairo);
        cairo_set_source_rgba(cairo, 0, 0, 0, 0.2);
    } else {
        cairo_rectangle(cairo, edge.minX(), edge.minY(), edge.width(), edge.height());
        // Other styles get a plain rectangle: 50% black for bezel, opaque black otherwise.
        cairo_set_source_rgba(cairo, 0, 0, 0, style == ui::BorderStyle::bezel ? 0.5 : 1);
    }
    cairo_set_line_width(cairo, 1);
    cairo_stroke(cairo);
}

std::string secured(const std::string& text) {
    std::string dots;
    for (const char byte : text) {
        // One dot per character: count the bytes that start a UTF-8 sequence.
        if ((static_cast<unsigned char>(byte) & 0xc0) != 0x80)
            dots += "•";
    }
    return dots;
}

void paintTextField(DrawContext& context, ui::TextField& field, const graphics::Rect& bounds) {
    paintFieldBorder(context.cairo, field.borderStyle, bounds);
    // A bordered field keeps its text 7 points in from each side.
    const double inset = field.borderStyle == ui::BorderStyle::none ? 0 : 7;
    const graphics::Rect textRect = bounds.insetBy(inset, 0);
    const bool empty = field.text().empty();
    TextStyle style{field.font, field.textColor, field.textAlignment,
                    ui::LineBreakMode::byTruncatingTail, 1};
    std::string shown = field.isSecureTextEntry ? secured(field.text()) : field.text();
    // The placeholder shows only while the field is empty, in its own colour, and is never masked.
    if (empty && field.placeholder) {
        style.color = field.placeholderColor;
        shown = *field.placeholder;
    }
    drawText(context.cairo, ui::AttributedString(shown), style, textRect);
    if (!field.isEditing())
        return;
    // The caret after the text (or at the start of an empty field).
    const double textWidth =
        empty ? 0 : std::min(textRect.width(), ui::boundingRect(shown, field.font, 0).width());
    const double caretHeight = field.font.pointSize() * 1.2;
    fillRect(context.cairo,
             graphics::Rect::make(textRect.minX() + textWidth + 1,
                                  textRect.midY() - caretHeight / 2, 2, caretHeight),
             field.tintColor());
}

// The text in content coordinates (the bounds' origin is the scroll offset), inside the
// container inset and the line padding, wrapped and starting at the top.
void paintTextView(DrawContext& context, ui::TextView& view, const graphics::Rect& bounds) {
    const auto& inset = view.textContainerInset;
    const double padding = ui::TextView::lineFragmentPadding;
    // With side insets of 8 and padding p, a 320-wide view gives the text x = 8 + p and width 304
    // − 2p. The height covers whichever is taller, the bounds or the content.
    const graphics::Rect area = graphics::Rect::make(
        inset.left + padding, inset.top, bounds.width() - inset.left - inset.right - 2 * padding,
        std::max(bounds.height(), view.contentSize().height) - inset.top - inset.bottom);
    // A view without its own font or colour uses the system font at 12 and the label colour.
    TextStyle style{view.font().value_or(ui::Font::systemFont(12)),
                    view.textColor.value_or(graphics::Color::label()),
                    view.textAlignment,
                    ui::LineBreakMode::byWordWrapping,
                    0,
                    false};
    const ui::AttributedString text(view.text());
    drawText(context.cairo, text, style, area);
    if (view.isEditing())
        fillRect(context.cairo, caretAfterText(context.cairo, text, style, area), view.tintColor());
}

const std::vector<Painter<ui::Layer, ui::Layer>>& layerPainters() {
    // The table is built once, on first use; function-local static initialisation is thread-safe.
    static const std::vector<Painter<ui::Layer, ui::Layer>> painters{
        kind<ui::GradientLayer, ui::Layer>(paintGradient),
        kind<media::PlayerLayer, ui::Layer>(paintPlayer),
    };
    return painters;
}

const std::vector<Painter<ui::View, ui::View>>& viewPainters() {
    // Order matters: the first row whose kind matches is the only one that paints.
    static const std::vector<Painter<ui::View, ui::View>> painters{
        kind<ui::Label, ui::View>(paintLabel),
        kind<ui::ImageView, ui::View>(paintImageView),
        kind<ui::TextField, ui::View>(paintTextField),
        kind<ui::TextView, ui::View>(paintTextView),
        kind<ui::ActivityIndicatorView, ui::View>(paintSpinner),
        kind<ui::NavigationBar, ui::View>(paintNavigationBar),
        kind<ui::TabBar, ui::View>(paintTabBar),
        kind<services::AnimationView, ui::View>(paintAnimationView),
    };
    return painters;
}

// Less than a device pixel of a picture shows nothing, and pixman's filter for so steep a
// reduction needs a kernel it cannot allocate, which leaves the whole canvas in error.
bool coversADevicePixel(cairo_t* cairo, const graphics::Rect& rect) {
    // Both sides are measured after the current transform, so scale and rotation count: a 0.5-wide
    // rect at scale 2 spans 1 device pixel and is drawn.
    double acrossX = rect.width(), acrossY = 0;
    double downX = 0, downY = rect.height();
    cairo_user_to_device_distance(cairo, &acrossX, &acrossY);
    cairo_user_to_device_distance(cairo, &downX, &downY);
    return std::hypot(acrossX, acrossY) >= 1 && std::hypot(downX, downY) >= 1;
}

// The surface of the image or video picture, or null when there is nothing worth drawing into
// rect.
template <class Content>
cairo_surface_t* drawableSurface(DrawContext& context,
                                 const std::shared_ptr<const Content>& content,
                                 const graphics::Rect& rect) {
    if (!content || !coversADevicePixel(context.cairo, rect))
        return nullptr;
    // The surface comes from the context's image cache, keyed by the content.
    return context.images.surface(content);
}

// Maps a picture's pixel grid onto rect.
void scalePixelsOnto(cairo_t* cairo, int pixelWidth, int pixelHeight, const graphics::Rect& rect) {
    cairo_translate(cairo, rect.minX(), rect.minY());
    // A 100-pixel-wide picture drawn into 50 points is scaled by 0.5.
    cairo_scale(cairo, rect.width() / pixelWidth, rect.height() / pixelHeight);
}

// Paints the whole surface into rect, filtered where it is scaled.
void paintSurface(DrawContext& context, cairo_surface_t* surface, int pixelWidth, int pixelHeight,
                  const graphics::Rect& rect) {
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    cairo_rectangle(cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
    // The clip keeps the padded edges from filling everything outside rect.
    cairo_clip(cairo);
    scalePixelsOnto(cairo, pixelWidth, pixelHeight, rect);
    cairo_set_source_surface(cairo, surface, 0, 0);
    cairo_pattern_t* source = cairo_get_source(cairo);
    // Padding keeps the edges solid where the scaled picture meets its rectangle.
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(source, CAIRO_FILTER_GOOD);
    cairo_paint(cairo);
    // Restoring drops the clip, the transform and the source together.
    cairo_restore(cairo);
}

// A player's picture, painted from its own pixels.
void drawVideoPicture(DrawContext& context,
                      const std::shared_ptr<const media::VideoPicture>& picture,
                      const graphics::Rect& rect) {
    if (cairo_surface_t* surface = drawableSurface(context, picture, rect))
        paintSurface(context, surface, picture->pixelWidth(), picture->pixelHeight(), rect);
}

} // namespace

void paintLayerContents(DrawContext& context, ui::Layer& layer, const graphics::Rect& bounds) {
    for (const auto& painter : layerPainters()) {
        // A layer that no row matches paints nothing.
        if (painter(context, layer, bounds))
            return;
    }
}

void paintViewContents(DrawContext& context, ui::View& view, const graphics::Rect& bounds) {
    for (const auto& painter : viewPainters()) {
        if (painter(context, view, bounds))
            return;
    }
}

void drawImage(DrawContext& context, const std::shared_ptr<const graphics::Image>& image,
               const graphics::Rect& rect) {
    if (cairo_surface_t* surface = drawableSurface(context, image, rect))
        paintSurface(context, surface, image->pixelWidth(), image->pixelHeight(), rect);
}

void roundedRectPath(cairo_t* cairo, const graphics::Rect& rect, double radius) {
    // The radius is clamped to half the shorter side: a 10×6 rect asked for 5 gets 3.
    radius = std::min({radius, rect.width() / 2, rect.height() / 2});
    const double pi = std::numbers::pi;
    // A new sub-path keeps the outline from joining any current point.
    cairo_new_sub_path(cairo);
    // The corners go clockwise from the top right.
    cairo_arc(cairo, rect.maxX() - radius, rect.minY() + radius, radius, -pi / 2, 0);
    cairo_arc(cairo, rect.maxX() - radius, rect.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cairo, rect.minX() + radius, rect.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cairo, rect.minX() + radius, rect.minY() + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cairo);
}

void drawTemplateImage(DrawContext& context, const std::shared_ptr<const graphics::Image>& image,
                       const graphics::Rect& rect, const graphics::Color& color) {
    cairo_surface_t* surface = drawableSurface(context, image, rect);
    if (!surface)
        return;
    cairo_t* cairo = context.cairo;
    cairo_save(cairo);
    cairo_set_source_rgba(cairo, color.r, color.g, color.b, color.a);
    scalePixelsOnto(cairo, image->pixelWidth(), image->pixelHeight(), rect);
    // Only the image's alpha is used: its shape is filled with the colour, and its own colours are
    // ignored.
    cairo_mask_surface(cairo, surface, 0, 0);
    cairo_restore(cairo);
}

void fillRect(cairo_t* cairo, const graphics::Rect& rect, const graphics::Color& color) {
    // The fill consumes the path, so each call starts clean.
    cairo_rectangle(cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_set_source_rgba(cairo, color.r, color.g, color.b, color.a);
    cairo_fill(cairo);
}

} // namespace render
