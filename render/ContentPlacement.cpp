/*
 * Works out the rectangle that content of a given size takes inside `bounds` for each content
 * mode. The stretching modes return `bounds` unchanged. The aspect modes scale both sides by one
 * factor and centre the result through scaledAndCentred. Every other mode keeps the content's own
 * size and places it by a fraction of the leftover space on each axis.
 */
#include "render/ContentPlacement.h"

#include <algorithm>

namespace render {
namespace {

// One factor for both sides keeps the aspect ratio, and centring is on the bounds' midpoint; e.g.
// 200x100 content in a 100x100 box at factor 0.5 becomes 100x50 at (0, 25).
graphics::Rect scaledAndCentred(graphics::Size content, const graphics::Rect& bounds,
                                double factor) {
    const double width = content.width * factor;
    const double height = content.height * factor;
    return graphics::Rect::make(bounds.midX() - width / 2, bounds.midY() - height / 2, width,
                                height);
}

} // namespace

graphics::Rect placeContent(ui::ContentMode mode, graphics::Size content,
                            const graphics::Rect& bounds) {
    using ui::ContentMode;
    // Content with no area has no aspect ratio and would divide by zero in the ratios, so it
    // simply fills the bounds.
    if (content.width <= 0 || content.height <= 0)
        return bounds;
    const double widthRatio = bounds.width() / content.width;
    const double heightRatio = bounds.height() / content.height;
    // Each axis: 0 against the leading edge, 0.5 centred, 1 against the trailing edge.
    double across = 0.5;
    double down = 0.5;
    switch (mode) {
    case ContentMode::scaleToFill:
    case ContentMode::redraw:
        return bounds;
    // Fit takes the smaller ratio so both sides fit: 200x100 into 100x100 gives ratios 0.5 and 1,
    // hence 100x50. Fill takes the larger, 1, so the content stays 200x100 and overflows to x =
    // -50.
    case ContentMode::scaleAspectFit:
        return scaledAndCentred(content, bounds, std::min(widthRatio, heightRatio));
    case ContentMode::scaleAspectFill:
        return scaledAndCentred(content, bounds, std::max(widthRatio, heightRatio));
    case ContentMode::center:
        break;
    case ContentMode::top:
        down = 0;
        break;
    case ContentMode::bottom:
        down = 1;
        break;
    case ContentMode::left:
        across = 0;
        break;
    case ContentMode::right:
        across = 1;
        break;
    case ContentMode::topLeft:
        across = 0;
        down = 0;
        break;
    case ContentMode::topRight:
        across = 1;
        down = 0;
        break;
    case ContentMode::bottomLeft:
        across = 0;
        down = 1;
        break;
    case ContentMode::bottomRight:
        across = 1;
        down = 1;
        break;
    }
    // Leftover space times the fraction; e.g. 40 wide in 100 with across 1 gives x = minX + 60.
    // Content larger than the bounds has negative leftover and sticks out, equally on both sides
    // when centred.
    return graphics::Rect::make(bounds.minX() + (bounds.width() - content.width) * across,
                                bounds.minY() + (bounds.height() - content.height) * down,
                                content.width, content.height);
}

} // namespace render
