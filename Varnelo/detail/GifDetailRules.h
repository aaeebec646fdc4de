#pragma once

#include "graphics/Geometry.h"
#include "ui/Device.h"
#include "ui/Font.h"

#include <optional>
#include <string>

// The detail screen's rules that need no screen: how large the player is for an item, when a
// dragged text crosses into or out of the delete zone, how far a pinch may size a text, when an
// edited text goes back into the video, and which fonts the font picker gives. Any thread, except
// the font lookups, which follow ui::Font.
namespace varnelo::gifdetail {

// ---- Player size ----------------------------------------------------------------------------

// The player's height over the base size: on a pad; on a phone whose screen is narrower than
// the base; on a phone at least as wide.
inline constexpr double padSizeFactor = 1.4;
inline constexpr double narrowSizeFactor = 0.65;
inline constexpr double wideSizeFactor = 1.1;

// The player's height for an item of `itemHeight` × `itemWidth` pixels (taken as points) in a
// player now `playerWidth` wide on a screen `screenWidth` wide. The base is the item's height
// when it is less than its width, else the player's width; the height is the base times the
// size factor of the idiom and, on a phone, of the screen's width against the base. None when
// either dimension is unreadable or the height is zero: the laid-out size stays then.
[[nodiscard]] std::optional<double> playerHeight(std::optional<double> itemHeight,
                                                 std::optional<double> itemWidth,
                                                 double playerWidth, double screenWidth,
                                                 ui::UserInterfaceIdiom idiom);

// ---- Text overlays --------------------------------------------------------------------------

// A pinch changes a text's size only below the largest, and never below the smallest, so a
// text stays large enough to be touched again.
inline constexpr double largestTextSize = 90;
inline constexpr double smallestTextSize = 8;
// How far an edited text may stick out above or below the video before it is recentred.
inline constexpr double editingOverflow = 25;

enum class DeleteZoneCrossing { none, entered, left };

// How the finger of a drag crossed the delete zone's edge between its place at the previous
// event and its place now. Only the finger counts, not the dragged text; the zone's right and
// bottom edges lie outside it, as in hit testing.
[[nodiscard]] DeleteZoneCrossing
deleteZoneCrossing(const graphics::Rect& zone, graphics::Point previous, graphics::Point finger);

// The size a pinch by `scale` gives a text of `pointSize`: none (the size stays) when the
// scaled size is not below largestTextSize, and never less than smallestTextSize.
[[nodiscard]] std::optional<double> pinchedTextSize(double pointSize, double scale);

// Whether a text whose editing ends with this frame sticks out more than editingOverflow above
// or below a video `videoHeight` high (in the video's coordinates), and so goes back to the
// video's centre. A text that sticks out sideways stays.
[[nodiscard]] bool sticksOutOfVideo(const graphics::Rect& textFrame, double videoHeight);

// ---- Font picker ----------------------------------------------------------------------------

// The picker shows each family at this size, and gives it to a text without a font.
inline constexpr double pickerFontSize = 18;

// The font a picker cell shows the family in: the font of that name at pickerFontSize, or the
// default a label has when no font has that name.
[[nodiscard]] ui::Font pickerCellFont(const std::string& family);

// The font an edited text takes when the family is picked: the font of that name at the text's
// size, or at pickerFontSize for a text without a font; none (the text then has no font) when
// no font has that name.
[[nodiscard]] std::optional<ui::Font> pickedFont(const std::string& family,
                                                 const std::optional<ui::Font>& current);

} // namespace varnelo::gifdetail
