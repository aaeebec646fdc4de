#pragma once

#include "DetailFixture.h"
#include "Varnelo/detail/GifOptionsViewController.h"
#include "foundation/NotificationCenter.h"
#include "photos/Asset.h"
#include "services/ProgressOverlayState.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace detailtest {

// The options sheet presented over a detail screen, with the progress overlay's every display
// recorded. The photo library is the program's own in the sandbox; cases compare with what it
// held when they began.
class OptionsSheet : public DetailScreen {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the detail screen for the item and taps its options button.
    std::shared_ptr<varnelo::GifOptionsViewController>
    openSheet(std::optional<varnelo::Content> item);
    // Taps the sheet's button that sends the action.
    void tapAction(varnelo::GifOptionsViewController& sheet, const char* action);
    // Lets the share step's delay pass, then waits until all the work the taps began is over.
    void finishWork();

    // What the overlay showed since the case began, in order.
    [[nodiscard]] std::vector<services::ProgressOverlayState> displays() const;
    // The kinds and texts of the messages among them.
    [[nodiscard]] std::vector<std::string> messages() const;
    // Assets added since the case began, in the library's order.
    [[nodiscard]] std::vector<photos::Asset> newAssets() const;
    // The events of that name logged since the case began.
    [[nodiscard]] std::vector<services::AnalyticsEvent> eventsNamed(const char* name) const;

    // The bytes the catalogue serves at the address.
    static std::string served(const std::string& address);

private:
    std::optional<foundation::NotificationCenter::Token> overlayObserver_;
    std::vector<services::ProgressOverlayState> displays_;
    std::vector<std::string> assetsBefore_;
};

// "success: Saved as GIF!", "error: ...", "info: ..."; other displays are not messages.
std::string messageText(const services::ProgressOverlayState& state);

} // namespace detailtest
