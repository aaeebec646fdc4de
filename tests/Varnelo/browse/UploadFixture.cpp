/*
 * Implements the UploadRoad fixture. SetUp points the service and upload addresses at the local
 * recording server. extendStoryboard wraps the upload scene's factory so that every upload screen
 * the storyboard makes is appended to uploadScreens. The helpers open the selection screen, add
 * photos to the library, fill the grid, wait for upload screens and present one directly. TearDown
 * dismisses before clearing the list, so presented screens are released.
 */
#include "UploadFixture.h"

#include "Varnelo/browse/GifsCollectionViewCell.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "photos/Asset.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/photos/LibraryFixtures.h"

#include <algorithm>

namespace uploadtest {

void UploadRoad::SetUp() {
    // The base fixture sets up first; the overrides below are member values and last as long as
    // the fixture does.
    ProfileRoad::SetUp();
    serviceUrl.emplace("VARNELO_SERVICE_URL", network.baseUrl());
    // Any upload therefore goes to the recording server and shows up in network.targets().
    uploadUrl.emplace("VARNELO_UPLOAD_URL", network.baseUrl() + "/addGif");
}

void UploadRoad::TearDown() {
    if (navigation) {
        // Without this dismissal, a presented tag modal and its upload screen keep each other
        // alive.
        navigation->dismiss(false);
        dispatch::mainloop::drain();
    }
    uploadScreens.clear();
    ProfileRoad::TearDown();
}

void UploadRoad::extendStoryboard(ui::StoryboardDefinition& definition) {
    auto& scene = definition.scenes[varnelo::UploadFileViewController::sceneIdentifier];
    // The init-capture copies the original factory before scene is overwritten, so the wrapper
    // calls that factory rather than itself.
    scene = [this, make = scene](ui::Storyboard& storyboard) {
        auto screen = make(storyboard);
        // A screen of another type is pushed as null by the cast.
        uploadScreens.push_back(
            std::dynamic_pointer_cast<varnelo::UploadFileViewController>(screen));
        return screen;
    };
}

std::shared_ptr<varnelo::SelectFileViewController> UploadRoad::openSelectFile() {
    openProfile();
    const auto button = find(*profile, "upload");
    // Returns null when the profile has no view with the identifier "upload" or the tap is not
    // delivered.
    if (!button || !driver->tap(*button))
        return nullptr;
    // Moves the test clock past the push transition, then runs what that released, before reading
    // the top controller.
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    auto screen = std::dynamic_pointer_cast<varnelo::SelectFileViewController>(
        navigation->topViewController());
    // Laying out creates the grid and its subviews before a test inspects them.
    if (screen)
        screen->view()->layoutIfNeeded();
    return screen;
}

std::vector<varnelo::Images> UploadRoad::libraryRecords(int count) {
    std::vector<varnelo::Images> records;
    // Every photo uses the same bytes; each addPhoto call still returns its own identifier.
    const auto bytes = testsupport::readBytes(testsupport::pngPhoto());
    for (int index = 0; index < count; ++index) {
        const auto identifier = testsupport::addPhoto(bytes);
        const auto assets = photos::Asset::fetchAssets({identifier});
        EXPECT_FALSE(assets.empty());
        // A photo that cannot be fetched fails the test and is skipped, so the result can be
        // shorter than count, which is why callers assert the size.
        if (assets.empty())
            continue;
        records.push_back(
            {nullptr, identifier, foundation::Url::fileUrl(assets.front().resources.front().file)});
    }
    return records;
}

void UploadRoad::fill(varnelo::SelectFileViewController& screen,
                      std::vector<varnelo::Images> records) {
    screen.setImages(std::move(records));
    if (auto grid = screen.collectionView()) {
        grid->reloadData();
        grid->layoutIfNeeded();
    }
}

bool UploadRoad::awaitUploadScreens(size_t count) {
    // Returns whether enough screens were made before the limit expired; either way the clock
    // advances past the presentation.
    const bool made =
        dispatch::mainloop::runUntil([&] { return uploadScreens.size() >= count; }, 30);
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    return made;
}

std::shared_ptr<varnelo::UploadFileViewController>
UploadRoad::presentUpload(std::optional<varnelo::Images> record) {
    openProfile();
    // Instantiating through the storyboard runs the extendStoryboard wrapper, so this screen also
    // lands in uploadScreens.
    auto screen = std::dynamic_pointer_cast<varnelo::UploadFileViewController>(
        ui::Storyboard::named("Main")->instantiateViewController(
            varnelo::UploadFileViewController::sceneIdentifier));
    if (!screen)
        return nullptr;
    screen->setSelectedImage(std::move(record));
    screen->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    navigation->present(screen, false);
    dispatch::mainloop::drain();
    screen->view()->layoutIfNeeded();
    return screen;
}

std::shared_ptr<ui::View> UploadRoad::find(ui::ViewController& screen, const std::string& name) {
    return screen.view()->viewWithIdentifier(name);
}

long UploadRoad::printed(const std::string& line) const {
    const auto lines = console.lines();
    // Counts whole-line matches only.
    return std::count(lines.begin(), lines.end(), line);
}

} // namespace uploadtest
