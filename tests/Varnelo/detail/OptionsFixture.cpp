/*
 * Records what a case does around the options sheet: SetUp snapshots the library's asset
 * identifiers and starts collecting each progress overlay display, so newAssets and displays
 * report only what the case produced. openSheet presents the sheet over a detail screen, and
 * tapAction and finishWork drive the sheet's work to its end. TearDown stops recording and clears
 * any overlay still showing. messageText turns a display into the kind-and-text form the cases
 * compare.
 */
#include "OptionsFixture.h"

#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "net/ReadContents.h"
#include "photos/PhotoLibrary.h"
#include "platform/imageio/MediaFixtures.h"
#include "services/ProgressOverlay.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <any>
#include <sstream>

namespace detailtest {

using services::ProgressOverlay;
using services::ProgressOverlayKind;
using services::ProgressOverlayState;
using varnelo::GifOptionsViewController;

namespace {

// Lists the library's asset identifiers by running the sqlite3 tool on its index, one output line
// per asset in position order; without an index file it returns an empty list.
std::vector<std::string> assetIdentifiers() {
    const auto index = photos::PhotoLibrary::shared().folder() / "index.sqlite";
    if (!std::filesystem::exists(index))
        return {};
    std::istringstream lines(testsupport::commandOutput(
        "sqlite3 '" + index.string() + "' 'SELECT localIdentifier FROM assets ORDER BY position'"));
    std::vector<std::string> identifiers;
    for (std::string line; std::getline(lines, line);)
        identifiers.push_back(line);
    return identifiers;
}

} // namespace

void OptionsSheet::SetUp() {
    DetailScreen::SetUp();
    assetsBefore_ = assetIdentifiers();
    overlayObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ProgressOverlay::didShowNotification, ProgressOverlay::shared().get(), nullptr,
        [this](const foundation::Notification& note) {
            // Each show notification carries its state under stateKey; at and any_cast throw if
            // the key is missing or holds another type.
            displays_.push_back(
                std::any_cast<ProgressOverlayState>(note.userInfo.at(ProgressOverlay::stateKey)));
        });
}

void OptionsSheet::TearDown() {
    DetailScreen::TearDown();
    foundation::NotificationCenter::defaultCenter().removeObserver(*overlayObserver_);
    // A message still up would be the next case's first display.
    ProgressOverlay::shared()->dismiss();
    // The first drain runs the dismissal, the advance moves the clock past the fade so the fade
    // completes, and the second drain runs what the advance made due.
    dispatch::mainloop::drain();
    dispatch::advance(ProgressOverlay::fadeDuration + 0.001);
    dispatch::mainloop::drain();
}

std::shared_ptr<GifOptionsViewController>
OptionsSheet::openSheet(std::optional<varnelo::Content> item) {
    // Only an item with an original mp4 plays, so playback is awaited only then, before the
    // options button is tapped.
    const bool playable =
        item && item->images && item->images->original && item->images->original->mp4;
    auto detail = open(std::move(item));
    if (playable) {
        EXPECT_TRUE(waitForPlayback(*detail));
    }
    const auto options = controlSending(*detail->view(), "showOptions:");
    EXPECT_TRUE(options && driver->tap(*options));
    // Advancing the clock by the transition length and then draining lets the presentation finish
    // before presentedViewController is read.
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    auto sheet =
        std::dynamic_pointer_cast<GifOptionsViewController>(detail->presentedViewController());
    EXPECT_TRUE(sheet);
    return sheet;
}

void OptionsSheet::tapAction(GifOptionsViewController& sheet, const char* action) {
    const auto button = controlSending(*sheet.view(), action);
    ASSERT_TRUE(button) << action;
    EXPECT_TRUE(driver->tap(*button)) << action << driver->dump();
}

void OptionsSheet::finishWork() {
    dispatch::advance(GifOptionsViewController::shareDelay);
    testsupport::waitUntilSettled(testsupport::hangCeiling);
}

std::vector<ProgressOverlayState> OptionsSheet::displays() const {
    return displays_;
}

std::vector<std::string> OptionsSheet::messages() const {
    std::vector<std::string> texts;
    for (const auto& display : displays_)
        if (auto text = messageText(display); !text.empty())
            texts.push_back(text);
    return texts;
}

std::vector<photos::Asset> OptionsSheet::newAssets() const {
    auto identifiers = assetIdentifiers();
    // Keeps only identifiers absent from the snapshot: with {A,B} before and {A,B,C} now, this
    // leaves {C}.
    std::erase_if(identifiers, [&](const std::string& identifier) {
        return std::find(assetsBefore_.begin(), assetsBefore_.end(), identifier) !=
               assetsBefore_.end();
    });
    return photos::Asset::fetchAssets(identifiers);
}

std::vector<services::AnalyticsEvent> OptionsSheet::eventsNamed(const char* name) const {
    auto events = newEvents();
    std::erase_if(events, [&](const auto& event) { return event.name != name; });
    return events;
}

std::string OptionsSheet::served(const std::string& address) {
    auto bytes = net::readContents(address);
    EXPECT_TRUE(bytes) << address;
    // A failed read is recorded as a test failure and yields an empty string.
    return bytes ? *bytes : "";
}

std::string messageText(const ProgressOverlayState& state) {
    const std::string text = state.status.value_or("");
    switch (state.kind) {
    case ProgressOverlayKind::success:
        return "success: " + text;
    case ProgressOverlayKind::error:
        return "error: " + text;
    case ProgressOverlayKind::info:
        return "info: " + text;
    // Progress displays and any other kind give an empty string, which messages() drops.
    default:
        return {};
    }
}

} // namespace detailtest
