#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "ui/LayoutAnchor.h"
#include "ui/Storyboard.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Font;
class Label;
class LayoutConstraint;
class View;
} // namespace ui

// The pieces the scenes build their views from, so every scene makes a label, a button, a
// column or a corner the same way. Main queue only.
namespace varnelo::scene {

// A label of the font and colour showing `text` (none by default), placed by its frame.
[[nodiscard]] std::shared_ptr<ui::Label> label(const ui::Font& font, graphics::Color color,
                                               std::optional<std::string> text = std::nullopt);

// A custom button showing the named image, placed by its frame.
[[nodiscard]] std::shared_ptr<ui::Button> iconButton(const char* imageName);

// A custom button with a white title and square corners, ready for constraints.
[[nodiscard]] std::shared_ptr<ui::Button> titledButton(const std::string& title);

// A titled button whose short sides round into half circles at `height`.
[[nodiscard]] std::shared_ptr<ui::Button> roundButton(const std::string& title, double height);

// One view of a column: its height and the gap above it (below it when the column grows up).
struct ColumnRow {
    std::shared_ptr<ui::View> view;
    double height;
    double spacing = 8;
};

struct ColumnShape {
    // Each row this wide, centred across the container; unset, each row spans the container
    // less `inset` on either side.
    std::optional<double> width;
    double inset = 0;
    // Up: the rows are listed top first as ever, but the last one sits on the anchor and each
    // one above hangs from the one below it.
    enum class Grows { down, up } grows = Grows::down;
};

// Adds the rows to the container as a column against the anchor (the first row's top, or the
// last row's bottom when the column grows up); returns the rows' height constraints in order.
std::vector<std::shared_ptr<ui::LayoutConstraint>> column(ui::View& container,
                                                          const ui::LayoutAnchor& anchor,
                                                          const ColumnShape& shape,
                                                          std::initializer_list<ColumnRow> rows);

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// Adds the view to the container at the corner: `inset.width` from the container's side,
// `inset.height` from its safe area's top or bottom.
void pinToCorner(ui::View& container, const std::shared_ptr<ui::View>& view, Corner corner,
                 graphics::Size size, graphics::Size inset);

// A new controller of the main storyboard's scene; null when the storyboard, the scene or a
// controller of that class is missing.
template <class Screen> std::shared_ptr<Screen> instantiate(const std::string& identifier) {
    const auto storyboard = ui::Storyboard::named("Main");
    return std::dynamic_pointer_cast<Screen>(
        storyboard ? storyboard->instantiateViewController(identifier) : nullptr);
}

} // namespace varnelo::scene
