/*
 * Builds views and their constraints in code for the scenes. Small factories return a label or a
 * button configured one consistent way. column stacks views against an anchor and returns their
 * height constraints, so callers can change a row's height later. pinToCorner fixes a view's size
 * and its offset from a corner. Each layout function adds a view to the container before
 * activating the constraints that refer to it.
 */
#include "Varnelo/ui/SceneLayout.h"

#include "graphics/Image.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/LayoutConstraint.h"
#include "ui/View.h"

#include <algorithm>
#include <vector>

namespace varnelo::scene {
namespace {

// Horizontal placement of one row. With a fixed width, the row is centred with a constant width.
// Otherwise its left and right edges sit `inset` inside the container's. The right constant is
// negative because it runs from the row's right edge to the container's. For example, inset 16
// leaves 16 points on each side.
std::vector<std::shared_ptr<ui::LayoutConstraint>> acrossColumn(ui::View& view, ui::View& container,
                                                                const ColumnShape& shape) {
    if (shape.width)
        return {view.centerXAnchor().constraintEqualTo(container.centerXAnchor()),
                view.widthAnchor().constraintEqualToConstant(*shape.width)};
    return {view.leftAnchor().constraintEqualTo(container.leftAnchor(), shape.inset),
            view.rightAnchor().constraintEqualTo(container.rightAnchor(), -shape.inset)};
}

} // namespace

std::shared_ptr<ui::Label> label(const ui::Font& font, graphics::Color color,
                                 std::optional<std::string> text) {
    auto label = ui::Label::make();
    label->setFont(font);
    label->textColor = color;
    label->setText(std::move(text));
    return label;
}

std::shared_ptr<ui::Button> iconButton(const char* imageName) {
    // Autoresizing is left on, so this button is placed by its frame, unlike titledButton.
    auto button = ui::Button::make(ui::Button::Type::custom);
    button->setImage(graphics::Image::named(imageName));
    return button;
}

std::shared_ptr<ui::Button> titledButton(const std::string& title) {
    auto button = ui::Button::make(ui::Button::Type::custom);
    // Turned off so that constraints alone size and place the button.
    button->translatesAutoresizingMaskIntoConstraints = false;
    button->setTitle(title);
    button->setTitleColor(graphics::Color::white());
    return button;
}

std::shared_ptr<ui::Button> roundButton(const std::string& title, double height) {
    auto button = titledButton(title);
    // Half the height rounds the short sides fully: height 44 gives radius 22. The radius is fixed
    // here, so a button later laid out at another height keeps 22.
    button->layer()->setCornerRadius(height / 2);
    return button;
}

std::vector<std::shared_ptr<ui::LayoutConstraint>> column(ui::View& container,
                                                          const ui::LayoutAnchor& anchor,
                                                          const ColumnShape& shape,
                                                          std::initializer_list<ColumnRow> rows) {
    const bool up = shape.grows == ColumnShape::Grows::up;
    // The kit places a view from views placed before it, so the rows are added from the anchor
    // outwards.
    std::vector<const ColumnRow*> order;
    // Pointers into the initializer list, which outlives the whole call, so no ColumnRow is
    // copied.
    for (const ColumnRow& row : rows)
        order.push_back(&row);
    if (up)
        std::reverse(order.begin(), order.end());

    std::vector<std::shared_ptr<ui::LayoutConstraint>> heights;
    // The edge the next row hangs from: the given anchor at first, then the far edge of the row
    // just placed.
    std::optional<ui::LayoutAnchor> edge = anchor;
    for (const ColumnRow* row : order) {
        ui::View& view = *row->view;
        view.translatesAutoresizingMaskIntoConstraints = false;
        container.addSubview(row->view);
        auto constraints = acrossColumn(view, container, shape);
        // Going up, the constant is negative, so the row's bottom sits `spacing` points above the
        // edge. Going down, the row's top sits `spacing` points below it.
        constraints.push_back(up ? view.bottomAnchor().constraintEqualTo(*edge, -row->spacing)
                                 : view.topAnchor().constraintEqualTo(*edge, row->spacing));
        // Kept apart from the other constraints so the caller can change a row's height later.
        heights.push_back(view.heightAnchor().constraintEqualToConstant(row->height));
        constraints.push_back(heights.back());
        // Activated row by row, after the view has joined the container, so every anchor involved
        // belongs to a view already in the hierarchy.
        ui::LayoutConstraint::activate(constraints);
        edge = up ? view.topAnchor() : view.bottomAnchor();
    }
    // Restores the listed order, so heights[i] belongs to the i-th row given. For example, rows A,
    // B, C growing up are placed C, B, A and returned as A, B, C.
    if (up)
        std::reverse(heights.begin(), heights.end());
    return heights;
}

void pinToCorner(ui::View& container, const std::shared_ptr<ui::View>& view, Corner corner,
                 graphics::Size size, graphics::Size inset) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    container.addSubview(view);
    const auto safeArea = container.safeAreaLayoutGuide();
    // Two flags pick the edges, and the other corners follow from the negated constants. For
    // example, bottomRight with inset {12, 20} puts the view 20 points above the safe area's
    // bottom and 12 points in from the container's right.
    const bool top = corner == Corner::topLeft || corner == Corner::topRight;
    const bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
    ui::LayoutConstraint::activate({
        top ? view->topAnchor().constraintEqualTo(safeArea.topAnchor(), inset.height)
            : view->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor(), -inset.height),
        left ? view->leftAnchor().constraintEqualTo(container.leftAnchor(), inset.width)
             : view->rightAnchor().constraintEqualTo(container.rightAnchor(), -inset.width),
        view->widthAnchor().constraintEqualToConstant(size.width),
        view->heightAnchor().constraintEqualToConstant(size.height),
    });
}

} // namespace varnelo::scene
