/*
 * Tests the grid cell that plays a looping video. They cover its nib wiring and styling, playback
 * of a local file filled into the player container, a single console line when a file holds no
 * video, and that reuse or a new video drops the player, item, layer and observer. The fixture
 * registers the nib, takes the first object it instantiates as the cell, and waits on the main
 * loop until the cell's video layer appears. Test videos come from the catalogue media folder, one
 * per id.
 */
#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Console.h"
#include "foundation/FileIO.h"
#include "support/TestSupport.h"
#include "ui/Nib.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using varnelo::GifImageCollectionViewCell;

// The catalogue folder comes from the compile-time macro VARNELO_CATALOGUE_DIR.
const std::filesystem::path catalogueMedia = std::filesystem::path(VARNELO_CATALOGUE_DIR) / "media";

class GridCell : public ::testing::Test {
protected:
    void SetUp() override {
        GifImageCollectionViewCell::registerNib();
        cell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(
            ui::Nib::named(GifImageCollectionViewCell::nibName)->instantiate().front());
        ASSERT_TRUE(cell);
    }

    static foundation::Url video(const char* id) {
        return foundation::Url::fileUrl(catalogueMedia / id / "w200.mp4");
    }
    bool waitForVideo() {
        // The cell's video layer appears only once playback is set up, so waiting for it waits for
        // loading to finish.
        return dispatch::mainloop::runUntil([this] { return cell->avLayer() != nullptr; });
    }
    // The video layers in the player container (its subviews' layers are there too).
    size_t videoLayers() const {
        size_t count = 0;
        for (const auto& layer : cell->playerContainer()->layer()->sublayers())
            count += std::dynamic_pointer_cast<media::PlayerLayer>(layer) ? 1 : 0;
        return count;
    }

    std::shared_ptr<GifImageCollectionViewCell> cell;
};

TEST_F(GridCell, ItsNibConnectsAndStylesTheContainers) {
    const auto container = cell->containerView();
    const auto players = cell->playerContainer();
    ASSERT_TRUE(container && players && cell->thumbnailView());
    EXPECT_EQ(container->backgroundColor(), graphics::Color::darkGray());
    EXPECT_EQ(container->layer()->cornerRadius(), 6.5);
    EXPECT_EQ(players->layer()->cornerRadius(), 6.5);
    EXPECT_TRUE(players->layer()->masksToBounds());
    EXPECT_FALSE(cell->player());
    EXPECT_FALSE(cell->playerItem());

    cell->setFrame(graphics::Rect::make(0, 0, 170, 120));
    cell->layoutIfNeeded();
    // After layout the player container fills the whole 170×120 cell.
    EXPECT_EQ(players->frame().size, (graphics::Size{170, 120}));
}

TEST_F(GridCell, PlaysALocalVideoFilledIntoItsContainerAndLoopsIt) {
    cell->setFrame(graphics::Rect::make(0, 0, 170, 120));
    cell->layoutIfNeeded();
    cell->play(video("vn01card"));
    ASSERT_TRUE(cell->player() && cell->playerItem());
    // With no action at item end, the player does not pause at the end, which looping needs.
    EXPECT_EQ(cell->player()->actionAtItemEnd(), media::ActionAtItemEnd::none);
    ASSERT_TRUE(waitForVideo());

    const auto players = cell->playerContainer();
    EXPECT_EQ(cell->avLayer()->superlayer(), players->layer());
    EXPECT_EQ(cell->avLayer()->frame(), players->bounds());
    EXPECT_EQ(cell->avLayer()->videoGravity(), media::VideoGravity::resizeAspectFill);
    EXPECT_EQ(cell->avLayer()->player(), cell->player());
    EXPECT_EQ(cell->player()->rate(), 1);
    EXPECT_EQ(cell->alpha(), 1);

    // Past the end of the 1.5 s video it starts again from the beginning, again and again.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        dispatch::advance(1.6);
        dispatch::mainloop::drain();
        EXPECT_EQ(cell->player()->rate(), 1);
        // A current time under 0.5 after 1.6 s shows that playback wrapped back to the start.
        EXPECT_LT(cell->player()->currentTime(), 0.5);
    }
}

TEST_F(GridCell, AFileThatIsNoVideoFailsWithAConsoleLine) {
    const auto notVideo = testsupport::sandbox() / "not-a-video.mp4";
    // The file has an mp4 name but holds plain text, so only its content makes it fail.
    ASSERT_TRUE(foundation::writeAtomically(notVideo, "plain text, no frames").ok());
    foundation::Console::Capture console;
    cell->play(foundation::Url::fileUrl(notVideo));
    ASSERT_TRUE(dispatch::mainloop::runUntil(
        [&] { return cell->playerItem()->status() == media::PlayerItemStatus::failed; }));
    // Waiting for settling lets the failure's logging finish before the console is read.
    testsupport::waitUntilSettled();

    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 1u);
    // Checks the prefix with rfind at position 0; the next line checks that a cause follows it.
    EXPECT_EQ(lines[0].rfind("failed to play cause ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("failed to play cause ").size());
    EXPECT_FALSE(cell->avLayer());
    EXPECT_EQ(cell->containerView()->backgroundColor(), graphics::Color::darkGray());
}

TEST_F(GridCell, ReuseStopsTheVideoAndTakesItsLayerAway) {
    cell->play(video("vn01card"));
    ASSERT_TRUE(waitForVideo());
    const auto player = cell->player();
    const auto layer = cell->avLayer();
    const auto before = cell->configuration();

    cell->prepareForReuse();
    // Each reuse raises the configuration count by exactly one.
    EXPECT_EQ(cell->configuration(), before + 1);
    EXPECT_FALSE(cell->player() || cell->playerItem() || cell->avLayer() || cell->observer());
    EXPECT_EQ(player->currentItem(), nullptr);
    EXPECT_EQ(layer->superlayer(), nullptr);
    EXPECT_EQ(videoLayers(), 0u);
    // Three seconds later nothing has created a new player.
    dispatch::advance(3);
    dispatch::mainloop::drain();
    EXPECT_FALSE(cell->player());
}

TEST_F(GridCell, AnItemLetGoOfBeforeItIsReadyNeverReachesTheCell) {
    struct Case {
        const char* name;
        std::function<void(GifImageCollectionViewCell&)> letGo;
        bool playsAgain;
    };
    const Case cases[] = {
        {"reused", [](GifImageCollectionViewCell& c) { c.prepareForReuse(); }, false},
        {"given another video", [](GifImageCollectionViewCell& c) { c.play(video("vn02card")); },
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The cases share one cell, so each case starts from a reused, empty cell.
        cell->prepareForReuse();
        cell->play(video("vn01card"));
        const auto abandoned = cell->playerItem();
        testCase.letGo(*cell);
        testsupport::waitUntilSettled();
        // The abandoned item still becomes ready, so the checks below show that the cell ignores
        // it.
        ASSERT_EQ(abandoned->status(), media::PlayerItemStatus::readyToPlay);
        if (testCase.playsAgain) {
            ASSERT_TRUE(waitForVideo());
            EXPECT_NE(cell->playerItem(), abandoned);
            EXPECT_EQ(cell->avLayer()->player()->currentItem(), cell->playerItem());
            // Exactly one video layer remains, showing the new video's item, never the abandoned
            // one.
            EXPECT_EQ(videoLayers(), 1u);
        } else {
            EXPECT_FALSE(cell->avLayer());
            EXPECT_EQ(videoLayers(), 0u);
        }
    }
}

TEST_F(GridCell, SaysGoodbyeWhenReleased) {
    foundation::Console::Capture console;
    // Releasing the only reference destroys the cell, which prints exactly one line.
    cell.reset();
    EXPECT_EQ(console.lines(), std::vector<std::string>{"I'm gone"});
}

} // namespace
