/*
 * Paints the bars into a Cairo context. A navigation bar draws its background, then its bottom
 * edge, then the top item's buttons. Left items, or a back button made from the back item, are
 * packed from the left margin inward, and right items from the right margin inward. The title is
 * centred in whatever span stays clear on both sides. A tab bar splits its width into equal slots,
 * each with a template image and a title coloured by whether it is selected.
 */
#include "render/ContentPainters.h"
#include "render/ContentPlacement.h"
#include "render/TextPainter.h"
#include "ui/NavigationBar.h"
#include "ui/TabBar.h"
#include "ui/TextMeasurement.h"

#include <algorithm>

namespace render {
namespace {

constexpr double barMargin = 8;
constexpr double hairline = 0.5;
const graphics::Color barColor = graphics::Color::barBackground();
const graphics::Color hairlineColor = graphics::Color::separator();
const graphics::Color unselectedTabColor = graphics::Color::fromWhite(0.57);

// A background image wins over any tint; an opaque bar forces the colour's alpha to 1, even for a
// translucent tint.
void paintBarBackground(DrawContext& context, const graphics::Rect& bounds,
                        const std::shared_ptr<const graphics::Image>& image,
                        const std::optional<graphics::Color>& tint, bool translucent) {
    if (image) {
        drawImage(context, image, bounds);
        return;
    }
    graphics::Color color = tint.value_or(barColor);
    if (!translucent)
        color.a = 1;
    fillRect(context.cairo, bounds, color);
}

// A bar button: its image, else its title in the tint colour. Returns the width it took.
double paintBarItem(DrawContext& context, const ui::BarButtonItem& item, double x, bool fromRight,
                    const graphics::Rect& bounds, const graphics::Color& tint) {
    const auto font = ui::Font::systemFont(17);
    const double width = item.image ? item.image->size().width
                                    : ui::boundingRect(item.title.value_or(""), font, 0).width();
    // With fromRight, x is the item's right edge: x 367 and width 40 put it at 327..367.
    const double left = fromRight ? x - width : x;
    if (item.image) {
        const auto size = item.image->size();
        // The image keeps its own size, centred vertically on the bar.
        drawImage(
            context, item.image,
            graphics::Rect::make(left, bounds.midY() - size.height / 2, size.width, size.height));
    } else {
        graphics::Color color = tint;
        // A disabled title keeps the tint's hue at 35% of its alpha.
        if (!item.isEnabled)
            color.a *= 0.35;
        drawText(context.cairo, ui::AttributedString(item.title.value_or("")),
                 {font, color, ui::TextAlignment::left, ui::LineBreakMode::byClipping, 1},
                 graphics::Rect::make(left, bounds.minY(), width, bounds.height()));
    }
    return width;
}

std::string backTitle(const ui::NavigationItem& back) {
    // Falls back from the back item's button title to its title, then to "Back".
    return "‹ " + back.backButtonTitle.value_or(back.title.value_or("Back"));
}

} // namespace

void paintNavigationBar(DrawContext& context, ui::NavigationBar& bar,
                        const graphics::Rect& bounds) {
    // The background first, then the bottom edge: with no shadow image, a hairline inside the
    // bar's last half point; a shadow image larger than one pixel is drawn just below the bar at
    // its own height; a one-pixel image draws nothing.
    paintBarBackground(context, bounds, bar.backgroundImage(ui::BarMetrics::defaultMetrics),
                       bar.barTintColor, bar.isTranslucent);
    // An empty shadow image is how screens take the hairline away.
    if (!bar.shadowImage)
        fillRect(
            context.cairo,
            graphics::Rect::make(bounds.minX(), bounds.maxY() - hairline, bounds.width(), hairline),
            hairlineColor);
    else if (bar.shadowImage->pixelWidth() > 1 || bar.shadowImage->pixelHeight() > 1)
        drawImage(context, bar.shadowImage,
                  graphics::Rect::make(bounds.minX(), bounds.maxY(), bounds.width(),
                                       bar.shadowImage->size().height));

    const auto top = bar.topItem();
    // With no top item only the background and edge are painted.
    if (!top)
        return;
    const auto tint = bar.tintColor();
    double left = bounds.minX() + barMargin;
    // A back button is painted only when the top item has no left items of its own.
    if (top->leftBarButtonItems.empty()) {
        if (auto back = bar.backItem()) {
            auto item = ui::BarButtonItem::make(backTitle(*back), {}, {});
            // Each item moves the left cursor by its width plus a margin: a 50-wide back button
            // moves it from 8 to 66 past minX.
            left += paintBarItem(context, *item, left, false, bounds, tint) + barMargin;
        }
    }
    for (const auto& item : top->leftBarButtonItems)
        left += paintBarItem(context, *item, left, false, bounds, tint) + barMargin;
    double right = bounds.maxX() - barMargin;
    for (const auto& item : top->rightBarButtonItems)
        right -= paintBarItem(context, *item, right, true, bounds, tint) + barMargin;

    // The title centred on the bar, kept clear of the buttons.
    const double reach = std::max(0.0, std::min(bounds.midX() - left, right - bounds.midX()));
    // reach is the shorter distance from the middle to either cursor, clamped at 0 when the
    // buttons cross it. On a 375-wide bar with the cursors at 66 and 319: min(121.5, 131.5) =
    // 121.5, so the title gets 66..309.
    drawText(
        context.cairo, ui::AttributedString(top->title.value_or("")),
        {ui::Font::boldSystemFont(17), bar.titleTextColor, ui::TextAlignment::center,
         ui::LineBreakMode::byTruncatingTail, 1},
        graphics::Rect::make(bounds.midX() - reach, bounds.minY(), 2 * reach, bounds.height()));
}

void paintTabBar(DrawContext& context, ui::TabBar& bar, const graphics::Rect& bounds) {
    // A tab bar always has the default translucent colour and a hairline along its top.
    paintBarBackground(context, bounds, nullptr, std::nullopt, true);
    fillRect(context.cairo,
             graphics::Rect::make(bounds.minX(), bounds.minY(), bounds.width(), hairline),
             hairlineColor);
    // No items means no slots, and this return also avoids dividing by zero.
    if (bar.items.empty())
        return;
    // Equal slots: 5 items on 375 points are 75 each.
    const double width = bounds.width() / static_cast<double>(bar.items.size());
    const auto tint = bar.tintColor();
    for (size_t index = 0; index < bar.items.size(); ++index) {
        const auto& item = bar.items[index];
        // A negative or out-of-range selectedIndex leaves every tab unselected.
        const bool selected = static_cast<int>(index) == bar.selectedIndex;
        const graphics::Rect slot =
            graphics::Rect::make(bounds.minX() + width * static_cast<double>(index), bounds.minY(),
                                 width, bounds.height());
        // The selected image is used only when the item is selected and has one.
        const auto image = selected && item.selectedImage ? item.selectedImage : item.image;
        if (image) {
            // A 25-point box centred in the slot, 6 below its top; the image is fitted into it
            // keeping its aspect.
            const graphics::Rect box =
                graphics::Rect::make(slot.midX() - 12.5, slot.minY() + 6, 25, 25);
            // Tab images are templates: their shape in the item's colour.
            drawTemplateImage(context, image,
                              placeContent(ui::ContentMode::scaleAspectFit, image->size(), box),
                              selected ? tint : unselectedTabColor);
        }
        // With an image, the title is a 12-tall strip 33 below the top in size 10; without one, it
        // takes the whole slot in size 13.
        const double titleTop = image ? slot.minY() + 33 : slot.minY();
        const double titleHeight = image ? 12 : slot.height();
        // The title is inset 2 on each side of the slot.
        drawText(context.cairo, ui::AttributedString(item.title.value_or("")),
                 {ui::Font::systemFont(image ? 10 : 13), selected ? tint : unselectedTabColor,
                  ui::TextAlignment::center, ui::LineBreakMode::byTruncatingTail, 1},
                 graphics::Rect::make(slot.minX() + 2, titleTop, slot.width() - 4, titleHeight));
    }
}

} // namespace render
