/*
 * Renders a window whose white screen has a share sheet presented over it, drawn at two pixels a
 * point, and checks the pixels. On the phone idiom the sheet must be a dark panel at the bottom
 * with light titles over a dimmed screen. On the pad idiom it must be a panel over its popover
 * anchor with the screen left at full white. SetUp shows the screen in the window, present builds,
 * configures and presents the sheet and runs its transition to the end, and draw renders the
 * window. TearDown resets the current device so an idiom a test sets does not carry into the next
 * test.
 */
#include "dispatch/Clock.h"
#include "render/Renderer.h"
#include "support/UiSupport.h"
#include "ui/ActivityViewController.h"
#include "ui/Device.h"
#include "ui/Window.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using graphics::Color;

// An application activity with a title and a small square picture.
class Pictured : public ui::Activity {
public:
    std::optional<std::string> activityType() const override { return "pictured"; }
    std::optional<std::string> activityTitle() const override { return "Copy Link"; }
    // Builds the picture pixel by pixel: 28 × 28 = 784 pixels of four RGBA bytes each, all the
    // same colour, so the buffer holds 3136 bytes when it is handed to the image.
    std::shared_ptr<const graphics::Image> activityImage() const override {
        std::vector<uint8_t> rgba;
        for (int pixel = 0; pixel < 28 * 28; ++pixel)
            rgba.insert(rgba.end(), {255, 45, 85, 255});
        return graphics::Image::make(28, 28, std::move(rgba));
    }
    // Accepts any item list, so the sheet has no reason from its items to leave this activity out.
    bool canPerform(const std::vector<ui::ActivityItem>&) const override { return true; }
};

// Mean of the three channels, with alpha ignored, so white gives 1 and black gives 0 on the 0 to 1
// scale the thresholds below assume.
double brightness(const Color& color) {
    return (color.r + color.g + color.b) / 3;
}

// The window with a white screen under a presented share sheet, drawn at two pixels a point.
class ShareSheetLook : public ::testing::Test {
protected:
    std::shared_ptr<ui::Window> window = ui::Window::make();
    std::shared_ptr<ui::ViewController> screen = ui::ViewController::make();
    // Empty until present runs; every test calls present before it reads the sheet or its panel.
    std::shared_ptr<ui::ActivityViewController> sheet;

    void SetUp() override {
        screen->view()->setBackgroundColor(Color::white());
        testsupport::showInWindow(*window, screen);
    }
    void TearDown() override { ui::Device::current().reset(); }

    // The optional callback runs after the sheet exists but before it is presented, so popover
    // settings are in place when presentation begins.
    void present(const std::function<void(ui::ActivityViewController&)>& configure = {}) {
        // One three-byte item and one Pictured activity make up the sheet's content.
        sheet = ui::ActivityViewController::make({std::vector<uint8_t>{'G', 'I', 'F'}},
                                                 {std::make_shared<Pictured>()});
        if (configure)
            configure(*sheet);
        screen->present(sheet, true);
        // Moving the test clock by the whole transition duration finishes the animated
        // presentation, so draw sees the sheet at rest rather than part way in.
        dispatch::advance(ui::ViewController::transitionDuration);
    }

    // The canvas is twice the window's point size and the renderer is given scale 2, so a point
    // (x, y) lands on pixel (2x, 2y); every check below doubles its point coordinates.
    std::unique_ptr<render::Canvas> draw() {
        const auto size = window->bounds().size;
        auto canvas = std::make_unique<render::Canvas>(static_cast<int>(size.width * 2),
                                                       static_cast<int>(size.height * 2));
        render::Renderer renderer;
        renderer.draw(*window, *canvas, 2);
        return canvas;
    }
};

TEST_F(ShareSheetLook, IsADarkPanelWithReadableRowsOverADimmedScreen) {
    present();
    auto canvas = draw();
    // Passing nullptr converts the panel's bounds into window coordinates, the same space the
    // canvas uses.
    const auto panel = sheet->panel()->convert(sheet->panel()->bounds(), nullptr);
    // Pixel (20, 20) is point (10, 10), near the top-left corner, well above a bottom sheet.
    const double dimmed = brightness(canvas->pixel(20, 20));
    EXPECT_LT(dimmed, 0.8) << "the screen behind is dimmed";
    EXPECT_GT(dimmed, 0.3) << "but still shows";

    // Each row: a dark background at its edge and light text ink along its middle line.
    for (const auto& title : {"Copy Link", "Save to Downloads", "Cancel"}) {
        SCOPED_TRACE(title);
        const auto row = sheet->panel()->viewWithIdentifier(title);
        ASSERT_TRUE(row);
        const auto frame = row->convert(row->bounds(), nullptr);
        // The row's middle line in pixels, where title glyphs are expected to cross.
        const int y = static_cast<int>(frame.midY() * 2);
        // Four points in from the row's right edge lies past a title of modest length, so that
        // pixel should show only the dark row background.
        EXPECT_LT(brightness(canvas->pixel(static_cast<int>((frame.maxX() - 4) * 2), y)), 0.2);
        int inked = 0;
        // Counts light pixels across the whole row width on the middle line; more than four means
        // title ink is there and not just a stray edge pixel.
        for (int x = static_cast<int>(frame.minX() * 2); x < static_cast<int>(frame.maxX() * 2);
             ++x)
            inked += brightness(canvas->pixel(x, y)) > 0.6 ? 1 : 0;
        EXPECT_GT(inked, 4) << "the title shows";
    }
    // The panel's top edge lies below half the window's height.
    EXPECT_GT(panel.minY(), window->bounds().height() / 2) << "a sheet at the bottom";
}

TEST_F(ShareSheetLook, OnThePadIsAPanelAtItsAnchorOverAnUndimmedScreen) {
    // Switches to the pad idiom, which TearDown resets, so presentation goes through the popover
    // controller configured below.
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    const graphics::Point anchor{195, 300};
    present([&](ui::ActivityViewController& sheet) {
        auto* popover = sheet.popoverPresentationController();
        popover->sourceView = screen->view();
        // A zero-size source rect puts the anchor at a single point, (195, 300) in the screen
        // view.
        popover->sourceRect = graphics::Rect::make(anchor.x, anchor.y, 0, 0);
        popover->permittedArrowDirections = ui::PopoverArrowDirection::none;
    });
    auto canvas = draw();
    // Pixel (20, 1600) is point (10, 800); both probes sit far from the anchor and must stay near
    // white.
    EXPECT_GT(brightness(canvas->pixel(20, 20)), 0.97) << "the screen is not dimmed";
    EXPECT_GT(brightness(canvas->pixel(20, 1600)), 0.97);
    const auto row = sheet->panel()->viewWithIdentifier("Save to Downloads");
    const auto frame = row->convert(row->bounds(), nullptr);
    EXPECT_LT(brightness(canvas->pixel(static_cast<int>((frame.maxX() - 4) * 2),
                                       static_cast<int>(frame.midY() * 2))),
              0.2);
    // The anchor point doubled is pixel (390, 600), which must be covered by the dark panel.
    EXPECT_LT(
        brightness(canvas->pixel(static_cast<int>(anchor.x * 2), static_cast<int>(anchor.y * 2))),
        0.2)
        << "the panel covers its anchor";
}

} // namespace
