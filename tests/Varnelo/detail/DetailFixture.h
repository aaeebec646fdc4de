#pragma once

#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/service/GifContent.h"
#include "catalogue/Server.h"
#include "platform/ui/ViewSearch.h"
#include "services/AnalyticsEvent.h"
#include "support/TestSupport.h"
#include "ui/Control.h"
#include "ui/InputDriver.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace detailtest {

using uitest::controlSending;

// A test-only segue from the detail screen to a plain screen.
inline constexpr const char* plainSegue = "PlainSegue";

// A presenter screen in a window, with the detail and options scenes registered into "Main" as
// the app registers them; the demo catalogue serves items and their videos; the favourites store,
// the media cache and the haptics start empty.
class DetailScreen : public ::testing::Test {
public:
    DetailScreen();

protected:
    void SetUp() override;
    void TearDown() override;

    // The detail scene from the storyboard, given the item and a counting handler as the grid
    // gives them, its view not loaded yet.
    std::shared_ptr<varnelo::GifDetailViewController>
    makeDetail(std::optional<varnelo::Content> item);
    // Presents the screen over full screen from the presenter, as the grid does, and lets the
    // presentation end; the configuration queued by the load has run.
    void present(const std::shared_ptr<varnelo::GifDetailViewController>& detail);
    // The same, stopping once the configuration ran, while its animations are still running.
    void beginPresenting(const std::shared_ptr<varnelo::GifDetailViewController>& detail);
    std::shared_ptr<varnelo::GifDetailViewController> open(std::optional<varnelo::Content> item);
    // The first item of the catalogue's trending page, with an original MP4 served locally.
    varnelo::Content catalogueItem();
    // Waits (real time) until the screen's player view started playing.
    bool waitForPlayback(const varnelo::GifDetailViewController& detail);
    // Taps the screen's add-text button; answers the newest text, which is being edited.
    std::shared_ptr<ui::TextView> tapAddText(varnelo::GifDetailViewController& detail);
    // Taps the dimming overlay at the left edge of the player, where no text covers it: the
    // typing ends.
    void tapOverlay(varnelo::GifDetailViewController& detail);

    // Events logged since the case began.
    [[nodiscard]] std::vector<services::AnalyticsEvent> newEvents() const;
    [[nodiscard]] std::shared_ptr<ui::ViewController> presented() const {
        return presenter->presentedViewController();
    }

    const std::filesystem::path storeFile;
    catalogue::Server server;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<ui::Window> window;
    std::optional<ui::InputDriver> driver;
    int handlerCalls = 0;

private:
    size_t eventsBefore_ = 0;
};

// An item built by hand, with no video to play: only the fields a case names.
varnelo::Content item(std::optional<std::string> id, std::optional<std::string> title = {});
// Its original rendition with the given pixel dimensions.
varnelo::Content sizedItem(std::optional<std::string> height, std::optional<std::string> width);

} // namespace detailtest
