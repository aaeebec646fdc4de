/*
 * Tests for the file selection screen that the profile's upload button pushes, run on the
 * UploadRoad fixture. Each test opens the screen, fills its grid with photo library records and
 * then checks either the grid or the item choice. Choosing an item finishes later on the main loop
 * and then performs a segue to an upload screen, which the fixture records in uploadScreens. The
 * tests also call prepare directly, to check when the chosen record is handed to the destination.
 */
#include "UploadFixture.h"
#include "Varnelo/browse/GifsCollectionViewCell.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "ui/FlowLayout.h"
#include "ui/StoryboardSegue.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using uploadtest::UploadRoad;
using varnelo::Images;
using varnelo::SelectFileViewController;
using varnelo::UploadFileViewController;

using SelectFileScreen = UploadRoad;

// Compares image, identifier and url field by field, so a record that passed through the screens
// can be matched against the one the test handed in.
bool sameRecord(const Images& left, const Images& right) {
    return left.image == right.image && left.identifier == right.identifier &&
           left.url == right.url;
}

TEST_F(SelectFileScreen, OpensFromTheProfileWithAnEmptyGridAndANextButton) {
    const auto screen = openSelectFile();
    ASSERT_TRUE(screen);
    // The profile plus the pushed selection screen.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    const auto grid = screen->collectionView();
    ASSERT_TRUE(grid && screen->animationView());
    EXPECT_EQ(grid->dataSource(), screen);
    EXPECT_EQ(grid->delegate(), screen);
    EXPECT_TRUE(screen->images().empty());
    EXPECT_TRUE(grid->visibleCells().empty());
    // An empty screen answers 0 for every section asked, including sections the grid does not
    // have.
    for (int section : {0, 1, 7})
        EXPECT_EQ(screen->numberOfItemsInSection(*grid, section), 0) << section;

    const auto& items = screen->navigationItem()->rightBarButtonItems;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front()->title, "Next");
    items.front()->press();
    // Runs any work the press queued before the navigation state is checked.
    dispatch::mainloop::drain();
    EXPECT_EQ(navigation->topViewController(), screen) << "next does nothing";
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_TRUE(uploadScreens.empty());

    // Popping without animation and draining must bring the profile back on top.
    navigation->popViewController(false);
    dispatch::mainloop::drain();
    EXPECT_EQ(navigation->topViewController(), profile);
}

TEST_F(SelectFileScreen, GridShowsOneCardCellPerRecordThreeToARow) {
    const auto screen = openSelectFile();
    ASSERT_TRUE(screen);
    // fill reloads and lays out the grid, so visibleCells already reflects the three records.
    fill(*screen, libraryRecords(3));
    const auto grid = screen->collectionView();
    ASSERT_TRUE(grid);
    // The count does not depend on the section: sections 0 and 2 both report all three records.
    for (int section : {0, 2})
        EXPECT_EQ(screen->numberOfItemsInSection(*grid, section), 3) << section;
    EXPECT_EQ(grid->visibleCells().size(), 3u);
    for (const auto& cell : grid->visibleCells())
        EXPECT_TRUE(std::dynamic_pointer_cast<varnelo::GifsCollectionViewCell>(cell));

    // With a 375-wide grid each item is 122.5 by 100, and three items plus two gaps of 2 take
    // 371.5, which fits the width. The row check at the end depends on that arithmetic.
    grid->setFrame({0, 0, 375, 600});
    auto& layout = *grid->collectionViewLayout();
    EXPECT_EQ(screen->sizeForItemAt(*grid, layout, ui::IndexPath::make(2, 0)),
              (graphics::Size{122.5, 100}));
    // Spacing is the same for any section, as sections 0 and 4 show.
    EXPECT_EQ(screen->minimumInteritemSpacingForSectionAt(*grid, layout, 0), 2);
    EXPECT_EQ(screen->minimumLineSpacingForSectionAt(*grid, layout, 4), 1.5);
    grid->layoutIfNeeded();
    const auto first = grid->cellForItem(ui::IndexPath::make(0, 0));
    const auto third = grid->cellForItem(ui::IndexPath::make(2, 0));
    ASSERT_TRUE(first && third);
    // Equal top edges for the first and third cells mean they share a row.
    EXPECT_EQ(first->frame().minY(), third->frame().minY()) << "three fit in one row";
}

TEST_F(SelectFileScreen, ACellOfAnotherClassIsAnsweredWithAPlainCell) {
    const auto screen = openSelectFile();
    ASSERT_TRUE(screen);
    fill(*screen, libraryRecords(1));
    const auto grid = screen->collectionView();
    // Registering a plain cell class under the screen's identifier makes dequeuing return a cell
    // of another class; the screen must still return a cell.
    grid->registerClass<ui::CollectionViewCell>(SelectFileViewController::cellIdentifier);
    const auto cell = screen->cellForItemAt(*grid, ui::IndexPath::make(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(std::dynamic_pointer_cast<varnelo::GifsCollectionViewCell>(cell));
}

TEST_F(SelectFileScreen, TappingAnItemShowsTheUploadScreenWithItsRecord) {
    const auto screen = openSelectFile();
    ASSERT_TRUE(screen);
    const auto records = libraryRecords(2);
    ASSERT_EQ(records.size(), 2u);
    fill(*screen, records);
    const auto cell = screen->collectionView()->cellForItem(ui::IndexPath::make(1, 0));
    // A real tap on the second cell goes through the grid's delegate rather than calling
    // selectImage.
    ASSERT_TRUE(cell && driver->tap(*cell));
    // Waits in real time for the storyboard to make the upload screen, then advances past the
    // presentation.
    ASSERT_TRUE(awaitUploadScreens(1));
    ASSERT_TRUE(testsupport::waitUntilSettled());

    ASSERT_EQ(uploadScreens.size(), 1u) << "one segue per delivery";
    const auto upload = uploadScreens.front();
    EXPECT_EQ(navigation->presentedViewController(), upload);
    EXPECT_EQ(upload->appearanceState(), ui::AppearanceState::appeared);
    ASSERT_TRUE(screen->imageToUpload() && upload->selectedImage());
    // The upload screen gets the record from the list itself: same identifier and url, and the
    // image is still null as libraryRecords made it.
    EXPECT_TRUE(sameRecord(*screen->imageToUpload(), records[1])) << "the list's record, unchanged";
    EXPECT_TRUE(sameRecord(*upload->selectedImage(), records[1]));
    EXPECT_FALSE(upload->selectedImage()->image) << "the delivered picture is not stored";
}

TEST_F(SelectFileScreen, EachDeliveryStoresItsOwnRecordAndPerformsItsOwnSegue) {
    const auto screen = openSelectFile();
    ASSERT_TRUE(screen);
    const auto records = libraryRecords(2);
    ASSERT_EQ(records.size(), 2u);
    fill(*screen, records);
    // Two choices are started back to back, before either has delivered.
    screen->selectImage(ui::IndexPath::make(0, 0));
    screen->selectImage(ui::IndexPath::make(1, 0));
    ASSERT_TRUE(awaitUploadScreens(2));
    ASSERT_TRUE(testsupport::waitUntilSettled());
    ASSERT_EQ(uploadScreens.size(), 2u);
    // The deliveries may come in either order; each hands over the record of its own choice.
    for (size_t row = 0; row < records.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const auto handedOver =
            std::count_if(uploadScreens.begin(), uploadScreens.end(), [&](const auto& upload) {
                return upload->selectedImage() &&
                       sameRecord(*upload->selectedImage(), records[row]);
            });
        // Each row's record reaches exactly one of the two upload screens.
        EXPECT_EQ(handedOver, 1);
    }
    ASSERT_TRUE(screen->imageToUpload());
    // uploadScreens is in creation order, so its last entry is the latest segue, and the screen
    // keeps that delivery's record.
    EXPECT_TRUE(sameRecord(*screen->imageToUpload(), *uploadScreens.back()->selectedImage()))
        << "the record of the last delivery is kept";
}

TEST_F(SelectFileScreen, AChoiceThatFindsNothingOrAGoneScreenDoesNothing) {
    const auto screen = openSelectFile();
    ASSERT_TRUE(screen);
    auto records = libraryRecords(1);
    ASSERT_EQ(records.size(), 1u);
    // The first record has no identifier and the second names an asset that is not in the library;
    // neither can produce a delivery.
    fill(*screen, {Images{nullptr, std::nullopt, records[0].url},
                   Images{nullptr, "no-such-asset", records[0].url}});
    screen->selectImage(ui::IndexPath::make(0, 0));
    screen->selectImage(ui::IndexPath::make(1, 0));
    // Row 9 is past the end of the two-record list.
    screen->selectImage(ui::IndexPath::make(9, 0));
    ASSERT_TRUE(testsupport::waitUntilSettled());
    EXPECT_TRUE(uploadScreens.empty());
    EXPECT_FALSE(screen->imageToUpload());

    // A second selection screen that is never shown, so the test can release it while its choice
    // is still pending.
    auto gone = std::dynamic_pointer_cast<SelectFileViewController>(
        ui::Storyboard::named("Main")->instantiateViewController(
            SelectFileViewController::sceneIdentifier));
    ASSERT_TRUE(gone);
    gone->setImages(records);
    gone->selectImage(ui::IndexPath::make(0, 0));
    const std::weak_ptr<SelectFileViewController> watch = gone;
    // An expired weak pointer right after reset shows that the pending choice holds no strong
    // reference to the screen.
    gone.reset();
    EXPECT_TRUE(watch.expired());
    ASSERT_TRUE(testsupport::waitUntilSettled());
    EXPECT_TRUE(uploadScreens.empty()) << "a late delivery performs no segue";
}

TEST_F(SelectFileScreen, HandsTheRecordOnlyToAnUploadScreenThroughUploadSegue) {
    const auto screen = openSelectFile();
    ASSERT_TRUE(screen);
    const auto records = libraryRecords(1);
    ASSERT_EQ(records.size(), 1u);
    fill(*screen, records);
    screen->selectImage(ui::IndexPath::make(0, 0));
    ASSERT_TRUE(awaitUploadScreens(1));
    // The screen must hold a chosen record before prepare has anything to hand over.
    ASSERT_TRUE(screen->imageToUpload());

    struct Case {
        const char* name;
        const char* identifier;
        bool uploadDestination;
        bool handedOver;
    };
    // Only the upload segue identifier with an upload screen destination hands the record over; a
    // wrong identifier or a plain destination leaves selectedImage empty.
    const Case cases[] = {
        {"upload segue", SelectFileViewController::uploadSegue, true, true},
        {"another identifier", "otherSegue", true, false},
        {"another destination", SelectFileViewController::uploadSegue, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto upload = UploadFileViewController::make();
        // Typed as the base class so a plain view controller can take the upload screen's place.
        std::shared_ptr<ui::ViewController> destination = upload;
        if (!test.uploadDestination)
            destination = ui::ViewController::make();
        const auto segue = ui::StoryboardSegue::make(
            ui::SegueDefinition(SelectFileViewController::sceneIdentifier, test.identifier,
                                UploadFileViewController::sceneIdentifier),
            screen, destination);
        screen->prepare(*segue, screen);
        EXPECT_EQ(upload->selectedImage().has_value(), test.handedOver);
    }
}

} // namespace
