#pragma once

#include "Varnelo/media/LivePhotoResources.h"
#include "Varnelo/service/GifContent.h"
#include "foundation/Url.h"
#include "media/URLAsset.h"
#include "photos/AuthorizationStatus.h"
#include "ui/Button.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace photos {
class LivePhoto;
} // namespace photos

namespace varnelo {

// The sheet of things to do with the item shown on the detail screen, presented over it: share
// its GIF, save the GIF or the MP4 to the photo library, or turn the playing video into a Live
// Photo. The detail screen hands over the item and the video asset it is playing, if any,
// before the sheet loads. Every action reports through the progress overlay and none closes the
// sheet: only the exit button, a tap on the sheet and a downward swipe do. Main queue only.
class GifOptionsViewController : public ui::ViewController {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "GifOptionsViewController";
    static constexpr const char* shareAction = "didTapShareButton:";
    static constexpr const char* downloadGifAction = "didTapDownloadGIFButton:";
    static constexpr const char* downloadMp4Action = "didTapDownloadMp4Button:";
    static constexpr const char* livePhotoAction = "didTapConvertLiveWallpaperButton:";
    static constexpr const char* exitAction = "didTapExitButton:";
    static constexpr const char* dismissAction = "dismissView:";

    static constexpr const char* sharedEvent = "gif_shared";
    static constexpr const char* downloadedEvent = "gif_downloaded";
    static constexpr const char* downloadedMp4Event = "gif_downloaded_mp4";
    static constexpr const char* livePhotoEvent = "gif_converted_livephoto";

    static constexpr const char* savedGifMessage = "Saved as GIF!";
    static constexpr const char* savedMp4Message = "Saved as MP4!";
    static constexpr const char* livePhotoSavedMessage = "LivePhoto Saved!";
    static constexpr const char* failureMessage = "Something went wrong, try again later.";
    static constexpr const char* accessRequiredMessage = "Access to photo library required.";

    static constexpr double fadeInDuration = 0.42;
    static constexpr double fadeInDelay = 0.2;
    static constexpr double dimmedAlpha = 0.63;
    static constexpr double shareDelay = 0.1;
    // The saved MP4's name for an item without an id.
    static constexpr const char* unnamedMp4 = "varnelo";

    static std::shared_ptr<GifOptionsViewController> make();
    explicit GifOptionsViewController(Key);

    // The views the scene connects before the sheet is used.
    struct Outlets {
        std::weak_ptr<ui::Button> exitButton;
    };
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::Button> exitButton() const {
        return outlets_.exitButton.lock();
    }

    // The item to act on, handed over before the sheet appears. A save's background step
    // reads it too.
    [[nodiscard]] const std::optional<Content>& gif() const { return gif_; }
    void setGif(std::optional<Content> gif);
    // The detail player's asset at the time of the hand-over; absent when it had no item.
    [[nodiscard]] std::shared_ptr<media::URLAsset> asset() const { return asset_; }
    void setAsset(std::shared_ptr<media::URLAsset> asset);

    // The four actions.
    virtual void shareGif();
    virtual void saveGifToPhotos();
    virtual void saveMp4ToPhotos();
    virtual void convertToLivePhoto();

    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

    // The steps of a Live Photo run after the tap. They hold no sheet, so a run goes on, and
    // reports, after the sheet has closed.
    static void convertAfterAuthorization(photos::AuthorizationStatus status,
                                          const foundation::Url& videoUrl);
    static void showConversionProgress(double fraction);
    static void conversionFinished(std::shared_ptr<const photos::LivePhoto> livePhoto,
                                   std::optional<LivePhotoResources> resources);
    static void saveGeneratedResources(std::optional<LivePhotoResources> resources);
    static void livePhotoSaved(bool success);

    // Where the MP4 of the item with this id is kept: in Documents, named after the id (or
    // "varnelo" when there is none), with ".mp4".
    [[nodiscard]] static std::optional<std::filesystem::path>
    savedMp4Path(const std::optional<std::string>& id);

private:
    void close();
    void fadeIn();
    void addDismissRecognizers();
    void shareFile(const std::string& address);
    // Whether the sheet has been dismissed or is being dismissed.
    [[nodiscard]] bool isClosingOrClosed() const;
    void presentShareSheet(std::vector<uint8_t> bytes);
    void startSave(const char* event, void (GifOptionsViewController::*saveInBackground)());
    void saveGifInBackground();
    void saveMp4InBackground();

    Outlets outlets_;
    std::optional<Content> gif_;
    std::shared_ptr<media::URLAsset> asset_;
};

} // namespace varnelo
