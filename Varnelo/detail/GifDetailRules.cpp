#include "Varnelo/detail/GifDetailRules.h"

#include <algorithm>

namespace varnelo::gifdetail {
namespace {

// What a label given no font shows: the platform's default face and size for labels.
constexpr double defaultLabelFontSize = 17;

} // namespace

std::optional<double> playerHeight(std::optional<double> itemHeight,
                                   std::optional<double> itemWidth, double playerWidth,
                                   double screenWidth, ui::UserInterfaceIdiom idiom) {
    // A zero height would give the player no height, so the laid-out size stays. A zero width
    // is no reason to keep it: the player's own width is the base then.
    if (!itemHeight || !itemWidth || *itemHeight == 0)
        return std::nullopt;
    const double height = *itemHeight;
    const double base = height < *itemWidth ? height : height * (playerWidth / height);
    double factor = padSizeFactor;
    if (idiom != ui::UserInterfaceIdiom::pad)
        factor = screenWidth < base ? narrowSizeFactor : wideSizeFactor;
    return base * factor;
}

DeleteZoneCrossing deleteZoneCrossing(const graphics::Rect& zone, graphics::Point previous,
                                      graphics::Point finger) {
    const bool wasInside = zone.contains(previous);
    const bool isInside = zone.contains(finger);
    if (isInside && !wasInside)
        return DeleteZoneCrossing::entered;
    if (wasInside && !isInside)
        return DeleteZoneCrossing::left;
    return DeleteZoneCrossing::none;
}

std::optional<double> pinchedTextSize(double pointSize, double scale) {
    const double size = pointSize * scale;
    if (size < largestTextSize)
        return std::max(size, smallestTextSize);
    return std::nullopt;
}

bool sticksOutOfVideo(const graphics::Rect& textFrame, double videoHeight) {
    return textFrame.maxY() > videoHeight + editingOverflow || textFrame.minY() < -editingOverflow;
}

ui::Font pickerCellFont(const std::string& family) {
    return ui::Font::named(family, pickerFontSize)
        .value_or(ui::Font::systemFont(defaultLabelFontSize));
}

std::optional<ui::Font> pickedFont(const std::string& family,
                                   const std::optional<ui::Font>& current) {
    return ui::Font::named(family, current ? current->pointSize() : pickerFontSize);
}

} // namespace varnelo::gifdetail
