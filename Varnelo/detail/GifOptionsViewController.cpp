/*
 * Carries out the options sheet's actions and its appearance. The constructor binds each
 * storyboard action name to a no-argument member. Each layout pass adds the sheet's dismiss
 * recognisers (only while the view has none) and queues the fade-in. Sharing reads the file on a
 * global queue and presents on the main queue. Both saves go through startSave, which keeps the
 * sheet alive on a background queue. The MP4 is written into Documents before the library takes
 * it. The Live Photo steps are static and hold no sheet; each run is bracketed by
 * LivePhotoRuns::begin and end. Results show through the shared progress overlay.
 */
#include "Varnelo/detail/GifOptionsViewController.h"

#include "Varnelo/detail/EventTitle.h"
#include "Varnelo/detail/LivePhotoRuns.h"
#include "Varnelo/media/LivePhoto.h"
#include "Varnelo/media/MediaRead.h"
#include "Varnelo/media/SafeFileName.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/FileIO.h"
#include "foundation/Sandbox.h"
#include "photos/AcceptedMovie.h"
#include "photos/AssetCreationRequest.h"
#include "photos/PhotoLibrary.h"
#include "services/AnalyticsClient.h"
#include "services/ProgressOverlay.h"
#include "ui/ActivityViewController.h"
#include "ui/Screen.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/WeakSelf.h"

#include <cassert>
#include <vector>

namespace varnelo {
namespace {

// Dereferences the shared overlay without a check; every action's success, error and progress go
// through it.
services::ProgressOverlay& overlay() {
    return *services::ProgressOverlay::shared();
}

// Without an item it gives nullopt; otherwise it reads the given field of the given rendition
// through renditionField. Callers turn nullopt into an empty address with value_or("").
template <class Rendition>
std::optional<std::string> renditionAddress(const std::optional<Content>& gif,
                                            std::optional<Rendition> Gif::*rendition,
                                            std::optional<std::string> Rendition::*field) {
    return gif ? renditionField(*gif, rendition, field) : std::nullopt;
}

// Makes a library asset straight from the bytes. The completion ignores the success flag and
// reports by the error alone.
void addGifToLibrary(std::string bytes) {
    photos::PhotoLibrary::shared().performChanges(
        [bytes = std::move(bytes)] { photos::AssetChangeRequest::creationRequestForAsset(bytes); },
        [](bool, std::optional<foundation::Error> error) {
            if (!error) {
                overlay().showSuccess(GifOptionsViewController::savedGifMessage);
                return;
            }
            foundation::print(error->description);
            overlay().showError(GifOptionsViewController::failureMessage);
        });
}

// Keeps the MP4 in Documents and adds that file to the library. A body the library would refuse
// as a movie (an error page, a GIF) is refused before it can replace an earlier good file.
void keepAndAddMp4(const std::string& bytes, const std::filesystem::path& path) {
    // A refused or failed write shows the failure message and never reaches the library.
    if (!foundation::writeAtomically(path, bytes, photos::checkAcceptedMovie)) {
        overlay().showError(GifOptionsViewController::failureMessage);
        return;
    }
    // The asset is made from the file's URL, so the file itself stays in Documents. The completion
    // reports by the success flag alone and ignores the error.
    photos::PhotoLibrary::shared().performChanges(
        [path] {
            photos::AssetChangeRequest::creationRequestForAssetFromVideo(
                foundation::Url::fileUrl(path));
        },
        [](bool success, const std::optional<foundation::Error>&) {
            if (success)
                overlay().showSuccess(GifOptionsViewController::savedMp4Message);
            else
                overlay().showError(GifOptionsViewController::failureMessage);
        });
}

} // namespace

// Key is private, so only members can build one; make is the way in from outside.
std::shared_ptr<GifOptionsViewController> GifOptionsViewController::make() {
    return std::make_shared<GifOptionsViewController>(Key{});
}

GifOptionsViewController::GifOptionsViewController(Key) {
    // exitAction and dismissAction both lead to close, so the exit button, the tap and the swipe
    // all end the same way.
    const std::pair<const char*, void (GifOptionsViewController::*)()> actions[] = {
        {shareAction, &GifOptionsViewController::shareGif},
        {downloadGifAction, &GifOptionsViewController::saveGifToPhotos},
        {downloadMp4Action, &GifOptionsViewController::saveMp4ToPhotos},
        {livePhotoAction, &GifOptionsViewController::convertToLivePhoto},
        {exitAction, &GifOptionsViewController::close},
        {dismissAction, &GifOptionsViewController::close},
    };
    // Each closure drops the sender and calls the member through the pointer on the captured raw
    // this.
    for (const auto& [name, action] : actions)
        registerAction(
            name, [this, action](const std::shared_ptr<ui::Responder>&) { (this->*action)(); });
}

void GifOptionsViewController::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void GifOptionsViewController::setGif(std::optional<Content> gif) {
    assert(dispatch::isMainThread());
    gif_ = std::move(gif);
}

void GifOptionsViewController::setAsset(std::shared_ptr<media::URLAsset> asset) {
    assert(dispatch::isMainThread());
    asset_ = std::move(asset);
}

// ---- Appearance and closing -------------------------------------------------------------

void GifOptionsViewController::viewWillAppear(bool animated) {
    // The background starts clear, so the dimming comes only from fadeIn's animation.
    ui::ViewController::viewWillAppear(animated);
    view()->setBackgroundColor(graphics::Color::clear());
}

// Runs on every layout pass. The recognisers are guarded, but a fade is queued each time; a repeat
// animates to the same values.
void GifOptionsViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    addDismissRecognizers();
    // Queued rather than called, so the fade starts after the layout pass has finished.
    dispatch::Queue::main().async([self = ui::weakSelf(this).lock()] { self->fadeIn(); });
}

void GifOptionsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Clears the dimming as the sheet leaves, matching the clear start in viewWillAppear.
    view()->setBackgroundColor(graphics::Color::clear());
}

void GifOptionsViewController::addDismissRecognizers() {
    // Layout passes come again (a rotation): the sheet's view needs only the first pass's pair.
    if (!view()->gestureRecognizers().empty())
        return;
    // The sheet is the recognisers' target, so both call dismissAction and end in close.
    const auto self = shared_from_this();
    // One tap of one finger, as made.
    auto tap = ui::TapGestureRecognizer::make(self, dismissAction);
    auto swipe = ui::SwipeGestureRecognizer::make(self, dismissAction);
    // Only a downward swipe closes; other directions are ignored.
    swipe->direction = ui::SwipeDirection::down;
    view()->addGestureRecognizer(tap);
    view()->addGestureRecognizer(swipe);
}

void GifOptionsViewController::fadeIn() {
    // Linear over 0.42 s after a 0.2 s delay: black at alpha 0.63 behind the sheet, and the exit
    // button fully shown.
    ui::AnimationOptions linear;
    linear.curve = ui::AnimationCurve::linear;
    ui::View::animate(fadeInDuration, fadeInDelay, linear, [this] {
        view()->setBackgroundColor(graphics::Color::black().withAlphaComponent(dimmedAlpha));
        if (auto button = exitButton())
            button->setAlpha(1);
    });
}

// The exit button vanishes at once, before the animated dismissal begins.
void GifOptionsViewController::close() {
    if (auto button = exitButton())
        button->setAlpha(0);
    dismiss(true);
}

// ---- Sharing ------------------------------------------------------------------------------

void GifOptionsViewController::shareGif() {
    // The overlay appears and the event is logged before the 0.1 s wait. The shared file is the
    // original rendition's url.
    overlay().show();
    services::AnalyticsClient::shared().logEvent(sharedEvent, titleParameters(gif()));
    dispatch::Queue::main().asyncAfter(shareDelay, [self = ui::weakSelf(this).lock()] {
        self->shareFile(
            renditionAddress(self->gif(), &Gif::original, &FixedHeight::url).value_or(""));
    });
}

void GifOptionsViewController::shareFile(const std::string& address) {
    // Read off the main queue: the whole file can take long to arrive.
    dispatch::Queue::global(dispatch::QualityOfService::userInitiated)
        .async([self = ui::weakSelf(this).lock(), address]() mutable {
            // A failed read leaves bytes empty; the main-queue step then only dismisses the
            // overlay.
            const auto read = readMedia(address);
            std::optional<std::vector<uint8_t>> bytes;
            if (read)
                bytes.emplace(read->begin(), read->end());
            // The sheet moves on with the answer, so its last reference never drops here.
            dispatch::Queue::main().async(
                [self = std::move(self), bytes = std::move(bytes)]() mutable {
                    assert(dispatch::isMainThread());
                    // A sheet closed while the file arrived has no screen to present from.
                    if (!bytes || self->isClosingOrClosed()) {
                        overlay().dismiss();
                        return;
                    }
                    self->presentShareSheet(std::move(*bytes));
                });
        });
}

// Checks the appearance state, not whether the view is in a window.
bool GifOptionsViewController::isClosingOrClosed() const {
    const auto state = appearanceState();
    return state == ui::AppearanceState::disappearing || state == ui::AppearanceState::disappeared;
}

void GifOptionsViewController::presentShareSheet(std::vector<uint8_t> bytes) {
    auto sheet = ui::ActivityViewController::make({std::move(bytes)}, {});
    // Only the pad presents the share sheet as a popover.
    if (auto* popover = sheet->popoverPresentationController()) {
        const auto screen = ui::Screen::main().bounds();
        popover->sourceView = view();
        // A zero-sized rect at the screen's centre, with no arrow, places the popover centred.
        popover->sourceRect = {screen.size.width / 2, screen.size.height / 2, 0, 0};
        popover->permittedArrowDirections = ui::PopoverArrowDirection::none;
    }
    // The overlay shown by shareGif goes away once the share sheet is on screen.
    present(sheet, true, [] { overlay().dismiss(); });
}

// ---- Saving --------------------------------------------------------------------------------

void GifOptionsViewController::startSave(const char* event,
                                         void (GifOptionsViewController::*saveInBackground)()) {
    // Shared by both saves: show the overlay, log the event, then run the given member off the
    // main queue.
    overlay().show();
    services::AnalyticsClient::shared().logEvent(event, titleParameters(gif()));
    // Holds the sheet: closing it does not cancel the save. The hold ends on the main queue,
    // so a sheet closed meanwhile is destroyed there with its views, never on this queue.
    dispatch::Queue::global(dispatch::QualityOfService::background)
        .async([self = ui::weakSelf(this).lock(), saveInBackground]() mutable {
            ((*self).*saveInBackground)();
            dispatch::Queue::main().async([self = std::move(self)]() mutable {
                assert(dispatch::isMainThread());
                self.reset();
            });
        });
}

// ---- Saving the GIF -----------------------------------------------------------------------

void GifOptionsViewController::saveGifToPhotos() {
    startSave(downloadedEvent, &GifOptionsViewController::saveGifInBackground);
}

// The GIF saved is the fixed-height rendition's url, not the original that sharing uses.
void GifOptionsViewController::saveGifInBackground() {
    auto bytes =
        readMedia(renditionAddress(gif(), &Gif::fixedHeight, &FixedHeight::url).value_or(""));
    // A failed read reports failure and adds nothing.
    if (!bytes) {
        overlay().showError(failureMessage);
        return;
    }
    addGifToLibrary(std::move(*bytes));
}

// ---- Saving the MP4 -----------------------------------------------------------------------

void GifOptionsViewController::saveMp4ToPhotos() {
    startSave(downloadedMp4Event, &GifOptionsViewController::saveMp4InBackground);
}

void GifOptionsViewController::saveMp4InBackground() {
    // The MP4 comes from the originalMp4 rendition's mp4 field.
    auto bytes =
        readMedia(renditionAddress(gif(), &Gif::originalMp4, &DownsizedSmall::mp4).value_or(""));
    const auto path = savedMp4Path(gif() ? gif()->id : std::nullopt);
    // A failed read and a path that cannot be made both end in the failure message.
    if (!bytes || !path) {
        overlay().showError(failureMessage);
        return;
    }
    // Writing the file and the library request both run on the main queue, with the bytes and the
    // path moved in.
    dispatch::Queue::main().async([bytes = std::move(*bytes), path = *path] {
        assert(dispatch::isMainThread());
        keepAndAddMp4(bytes, path);
    });
}

std::optional<std::filesystem::path>
GifOptionsViewController::savedMp4Path(const std::optional<std::string>& id) {
    // An absent or empty id gives "varnelo.mp4" in Documents; any other id is escaped first. A
    // nullopt from fileDirectlyIn makes the save report failure.
    const std::string name = id && !id->empty() ? escapedForFileName(*id) : unnamedMp4;
    return fileDirectlyIn(foundation::Sandbox::documentsDirectory(), name + ".mp4");
}

// ---- Live Photo ---------------------------------------------------------------------------

void GifOptionsViewController::convertToLivePhoto() {
    // The event is logged even when there is no asset; the sheet then returns without showing
    // anything.
    services::AnalyticsClient::shared().logEvent(livePhotoEvent, titleParameters(gif()));
    if (!asset_)
        return;
    // Only the video's URL is captured, so the run does not depend on the sheet.
    photos::PhotoLibrary::requestAuthorization(
        [videoUrl = asset_->url()](photos::AuthorizationStatus status) {
            convertAfterAuthorization(status, videoUrl);
        });
}

void GifOptionsViewController::convertAfterAuthorization(photos::AuthorizationStatus status,
                                                         const foundation::Url& videoUrl) {
    // Every status but authorized stops here with the access message.
    if (status != photos::AuthorizationStatus::authorized) {
        overlay().showError(accessRequiredMessage);
        return;
    }
    // Generation runs inside the block given to begin. saveGeneratedResources and livePhotoSaved
    // call end on their paths.
    LivePhotoRuns::begin([videoUrl] {
        // No image is passed; progress and completion go to the static steps below.
        LivePhoto::generate(std::nullopt, videoUrl, showConversionProgress, conversionFinished);
    });
}

void GifOptionsViewController::showConversionProgress(double fraction) {
    // Progress may arrive on any queue, so it hops to the main queue before the overlay shows it.
    dispatch::Queue::main().async([fraction] {
        assert(dispatch::isMainThread());
        overlay().showProgress(fraction);
    });
}

void GifOptionsViewController::conversionFinished(std::shared_ptr<const photos::LivePhoto>,
                                                  std::optional<LivePhotoResources> resources) {
    // The generated photo is dropped; only the resources go on, on the main queue.
    dispatch::Queue::main().async(
        [resources = std::move(resources)] { saveGeneratedResources(resources); });
}

void GifOptionsViewController::saveGeneratedResources(std::optional<LivePhotoResources> resources) {
    // Without resources, failure is shown and the run ends here; nothing is saved.
    if (!resources) {
        overlay().showError(failureMessage);
        LivePhotoRuns::end();
        return;
    }
    LivePhoto::saveToLibrary(*resources, livePhotoSaved);
}

// Reports either way, then ends the run.
void GifOptionsViewController::livePhotoSaved(bool success) {
    if (success)
        overlay().showSuccess(livePhotoSavedMessage);
    else
        overlay().showError(failureMessage);
    LivePhotoRuns::end();
}

} // namespace varnelo
