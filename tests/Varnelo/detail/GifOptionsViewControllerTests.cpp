/*
 * Tests the options sheet shown over a GIF's detail screen: how it fades in and closes, the event
 * each action logs, sharing through an activity sheet, saving the GIF to the photo library,
 * keeping the MP4 in Documents and adding it as a video, and the Live Photo steps before
 * conversion. Each case opens the sheet through the OptionsSheet fixture, taps an action, then
 * lets background work and the main loop run out with finishWork or drain, advancing the dispatch
 * clock past fades and transitions. Local servers provide the bodies that must be refused or held:
 * RefusedBodies serves HTML and payloads past the read limit, HeldGif keeps an answer back until
 * released, and DestructionProbe records which thread tore the sheet's view tree down. Results are
 * read from overlay displays, messages, new photo assets, captured console lines and files in
 * Documents.
 */
#include "OptionsFixture.h"
#include "dispatch/Clock.h"
#include "dispatch/MainLoop.h"
#include "foundation/Console.h"
#include "foundation/Sandbox.h"
#include "net/ReadLimit.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/net/LocalServer.h"
#include "platform/ui/ViewSearch.h"
#include "services/ProgressOverlay.h"
#include "services/ProgressOverlayView.h"
#include "ui/ActivityViewController.h"
#include "ui/Device.h"
#include "ui/Screen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

namespace detailtest {
namespace {

using services::ProgressOverlay;
using services::ProgressOverlayKind;
using services::ProgressOverlayState;
using uitest::buttonTitled;
using uitest::buttonTitles;
using varnelo::Content;
using varnelo::GifOptionsViewController;

// The text every failed share, save or conversion reports; messages are compared as "kind: text",
// so it carries the "error: " prefix in the same way that "success: Saved as GIF!" carries its
// own.
const std::string failure = std::string("error: ") + GifOptionsViewController::failureMessage;
// Visible, spinner kind, no text, progress 0: the overlay state a share or a save shows first
// while its work runs.
const ProgressOverlayState spinner{true, ProgressOverlayKind::spinner, std::nullopt, 0};

// Returns the timing of the animation the view's layer runs under key, or nullopt when none runs,
// so a case can check a fade's values and also that a fade was taken away.
std::optional<ui::AnimationTiming> timing(const ui::View& view, const std::string& key) {
    const auto animation = view.layer()->animation(key);
    return animation ? std::optional(animation->timing) : std::nullopt;
}

// Dereferences both optionals without a check, so it is only called with items whose fixed-height
// URL is set, such as catalogueItem.
std::string fixedHeightGif(const Content& item) {
    return *item.images->fixedHeight->url;
}

// Same rule as fixedHeightGif: the item must have an original_mp4 rendition with an mp4 address.
std::string originalMp4(const Content& item) {
    return *item.images->originalMp4->mp4;
}

std::filesystem::path documents(const std::string& name) {
    return foundation::Sandbox::documentsDirectory() / name;
}

// Sorted because directory_iterator gives no fixed order; two listings taken before and after a
// save then compare equal exactly when no entry was added or removed.
std::vector<std::filesystem::path> documentsEntries() {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry :
         std::filesystem::directory_iterator(foundation::Sandbox::documentsDirectory()))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Bodies a save must refuse: a page of HTML, and a GIF and a movie padded past the app's limit,
// announced in the answer's head or sent in chunks without a length.
class RefusedBodies {
public:
    // Registers every route before start. Each padded route sends the given head, then filler up
    // to pastLimit bytes, once with the length announced and once chunked with no length.
    RefusedBodies(const std::string& gif, const std::string& movie) {
        local_.server().Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!DOCTYPE html><html><body>Not here</body></html>", "text/html");
        });
        // One byte past the limit: the smallest body a read must refuse.
        const auto pastLimit = static_cast<size_t>(net::wholeBodyLimit) + 1;
        // Yields four routes: /announced.gif, /unannounced.gif, /announced.mp4 and
        // /unannounced.mp4, so the GIF and the movie saves each get both kinds of oversize body.
        for (const auto& [extension, head] : {std::pair{"gif", gif}, std::pair{"mp4", movie}}) {
            local_.servePaddedBody(std::string("/announced.") + extension, head, pastLimit,
                                   LocalServer::Length::announced);
            local_.servePaddedBody(std::string("/unannounced.") + extension, head, pastLimit,
                                   LocalServer::Length::unannounced);
        }
        local_.start();
    }
    [[nodiscard]] std::string page() const { return local_.address("/page"); }
    // The extension says which: "gif" or "mp4".
    [[nodiscard]] std::string announcedPastLimit(const std::string& extension) const {
        return local_.address("/announced." + extension);
    }
    [[nodiscard]] std::string unannouncedPastLimit(const std::string& extension) const {
        return local_.address("/unannounced." + extension);
    }

private:
    LocalServer local_;
};

// A GIF whose answer waits until the test lets it go, so a read ends when a case wants.
class HeldGif {
public:
    // The handler runs on the server's thread. It marks the request, wakes waitForRequest, then
    // blocks until release or the guard time, and only then sends the body. The default body is
    // just a GIF header, enough for cases that never read what arrives.
    explicit HeldGif(std::string body = "GIF89a") {
        local_.server().Get("/held.gif", [this, body = std::move(body)](
                                             const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex_);
            requested_ = true;
            changed_.notify_all();
            // The predicate is checked before waiting, so a release that came before the request
            // arrived still lets the answer go at once.
            changed_.wait_for(lock, guard, [this] { return released_; });
            response.set_content(body, "image/gif");
        });
        local_.start();
    }
    // Releases any handler still waiting, so local_ can stop its server while the handler's mutex
    // and flags still exist.
    ~HeldGif() { release(); }
    // Not copyable: the handler captures this, so a copy would share a server whose handler points
    // at the first object.
    HeldGif(const HeldGif&) = delete;
    HeldGif& operator=(const HeldGif&) = delete;

    [[nodiscard]] std::string address() const { return local_.address("/held.gif"); }
    // False when no request came within the guard time.
    [[nodiscard]] bool waitForRequest() {
        std::unique_lock lock(mutex_);
        // Returns at once when the request has already come, because the predicate is tested
        // before the first wait.
        return changed_.wait_for(lock, guard, [this] { return requested_; });
    }
    // The flag is set under the lock and the notify comes after it is dropped; waiters recheck
    // released_, so a notify that comes before anyone waits is not lost.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    // Far beyond any wait a working read causes: only a broken case reaches it.
    static constexpr std::chrono::seconds guard{60};

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    bool requested_ = false;
    bool released_ = false;
    // Last, so it stops before what its handler uses goes.
    LocalServer local_;
};

// Part of a view tree, it records whether the tree was destroyed on the main thread.
class DestructionProbe : public ui::View {
public:
    // notYet is the value the record starts with; the destructor replaces it with one of the other
    // two.
    enum class Ended { notYet, onMainThread, offMainThread };

    // Shared, so a probe that outlives a failed case writes into nothing that is gone.
    using Record = std::shared_ptr<std::atomic<Ended>>;

    explicit DestructionProbe(Record ended) : ended_(std::move(ended)) {}
    // As a subview, the probe is destroyed with the sheet's view tree, so its destructor's thread
    // is the thread that ended the tree.
    ~DestructionProbe() override {
        *ended_ = dispatch::isMainThread() ? Ended::onMainThread : Ended::offMainThread;
    }
    DestructionProbe(const DestructionProbe&) = delete;
    DestructionProbe& operator=(const DestructionProbe&) = delete;

    // GoogleTest calls PrintTo to show an Ended value in a failure message; names is indexed by
    // the enum's value, so its order must follow the enum's.
    friend void PrintTo(Ended ended, std::ostream* out) {
        const char* names[] = {"not yet", "on the main thread", "off the main thread"};
        *out << names[static_cast<int>(ended)];
    }

private:
    Record ended_;
};

// ---- Appearance and closing ---------------------------------------------------------------

TEST_F(OptionsSheet, FadesToDimBlackWhileTheExitButtonAppears) {
    // The background ends at black with alpha 0.63 and the exit button ends fully opaque; both
    // fades must carry one identical timing with a linear curve.
    const auto sheet = openSheet(sizedItem("270", "480"));
    const auto root = sheet->view();
    const auto exit = sheet->exitButton();
    EXPECT_EQ(root->backgroundColor(), graphics::Color::black().withAlphaComponent(0.63));
    EXPECT_EQ(exit->alpha(), 1);
    ui::AnimationOptions linear;
    linear.curve = ui::AnimationCurve::linear;
    const ui::AnimationTiming fade{0.42, 0.2, linear, std::nullopt};
    EXPECT_EQ(timing(*root, "backgroundColor"), fade);
    EXPECT_EQ(timing(*exit, "opacity"), fade);
    EXPECT_EQ(presented()->presentedViewController(), sheet) << "over the detail screen";
}

// Three forced layout passes must leave exactly two recognisers, a tap and a swipe, so layout does
// not add them again, and the downward swipe still closes the sheet.
TEST_F(OptionsSheet, LaterLayoutPassesFadeAgainWithOneTapAndOneSwipe) {
    const auto sheet = openSheet(sizedItem("270", "480"));
    for (int pass = 0; pass < 3; ++pass) {
        sheet->view()->setNeedsLayout();
        sheet->view()->layoutIfNeeded();
        dispatch::mainloop::drain();
    }
    // Two recognisers in all: layout must not stack a new tap or swipe on each pass.
    EXPECT_EQ(sheet->view()->gestureRecognizers().size(), 2u);
    EXPECT_EQ(sheet->view()->backgroundColor(), graphics::Color::black().withAlphaComponent(0.63));
    EXPECT_TRUE(driver->swipe(*sheet->view(), ui::SwipeDirection::down));
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    EXPECT_FALSE(presented()->presentedViewController());
}

TEST_F(OptionsSheet, EachExitClosesOnlyTheSheet) {
    struct Case {
        const char* name;
        std::function<bool(ui::InputDriver&, GifOptionsViewController&)> exit;
    };
    // Each case returns whether its input reached its target, so a gesture that missed fails at
    // the ASSERT rather than as a sheet that stayed open.
    const Case cases[] = {
        {"exit button",
         [](ui::InputDriver& input, GifOptionsViewController& sheet) {
             return input.tap(*sheet.exitButton());
         }},
        {"tap beside the buttons",
         [](ui::InputDriver& input, GifOptionsViewController& sheet) {
             // tap returns the view that took the touch; equality with the sheet's root view means
             // the point fell on the dimmed background, not on a button.
             return input.tap(graphics::Point{195, 300}) == sheet.view();
         }},
        {"downward swipe",
         [](ui::InputDriver& input, GifOptionsViewController& sheet) {
             return input.swipe(*sheet.view(), ui::SwipeDirection::down);
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto sheet = openSheet(sizedItem("270", "480"));
        const auto detail = presented();
        // Runs the fade-in to its end, so the exit button starts at full alpha and the drop to 0
        // on closing is observable.
        dispatch::advance(GifOptionsViewController::fadeInDelay +
                          GifOptionsViewController::fadeInDuration);
        dispatch::mainloop::drain();
        ASSERT_TRUE(testCase.exit(*driver, *sheet));
        // The button is hidden at once, with no opacity animation left running on it.
        EXPECT_EQ(sheet->exitButton()->alpha(), 0) << "at once";
        EXPECT_FALSE(timing(*sheet->exitButton(), "opacity"));
        dispatch::advance(ui::ViewController::transitionDuration);
        dispatch::mainloop::drain();
        EXPECT_FALSE(detail->presentedViewController());
        EXPECT_EQ(presented(), detail);
        EXPECT_EQ(sheet->view()->backgroundColor(), graphics::Color::clear())
            << "clear as it disappears";
        // Takes the detail screen down without animation, so the next case opens its own detail
        // screen and sheet from nothing presented.
        presenter->dismiss(false);
        dispatch::mainloop::drain();
    }
}

TEST_F(OptionsSheet, AnUpwardSwipeOrAnActionButtonLeavesTheSheetOpen) {
    const auto sheet = openSheet(sizedItem("270", "480"));
    // An upward swipe is not a closing gesture; the following download must also leave the sheet
    // presented.
    EXPECT_TRUE(driver->swipe(*sheet->view(), ui::SwipeDirection::up));
    tapAction(*sheet, GifOptionsViewController::downloadGifAction);
    finishWork();
    EXPECT_EQ(presented()->presentedViewController(), sheet);
    EXPECT_EQ(eventsNamed(GifOptionsViewController::downloadedEvent).size(), 1u);
}

// ---- Events -------------------------------------------------------------------------------

TEST_F(OptionsSheet, EachActionLogsOneEventWithTheTitleWhateverFollows) {
    // One sheet for all sixteen taps: setGif swaps the item before each one.
    const auto sheet = openSheet(std::nullopt);
    const std::pair<const char*, const char*> actions[] = {
        {GifOptionsViewController::shareAction, GifOptionsViewController::sharedEvent},
        {GifOptionsViewController::downloadGifAction, GifOptionsViewController::downloadedEvent},
        {GifOptionsViewController::downloadMp4Action, GifOptionsViewController::downloadedMp4Event},
        {GifOptionsViewController::livePhotoAction, GifOptionsViewController::livePhotoEvent},
    };
    // A missing item and an item without a title both log "undefined"; an empty title is logged as
    // the empty string, not replaced.
    const std::pair<std::optional<Content>, std::string> items[] = {
        {std::nullopt, "undefined"},
        {item("a", std::nullopt), "undefined"},
        {item("b", ""), ""},
        {item("c", "Dancing Cat"), "Dancing Cat"},
    };
    for (const auto& [action, event] : actions) {
        for (const auto& [gif, title] : items) {
            // The background steps read the item: it changes only once they are over.
            sheet->setGif(gif);
            tapAction(*sheet, action);
            finishWork();
        }
        // Four events per action, in the order of items, each with only the gif_title parameter.
        std::vector<services::AnalyticsEvent> expected;
        for (const auto& each : items)
            expected.push_back({event, {{"gif_title", each.second}}});
        EXPECT_EQ(eventsNamed(event), expected) << action;
    }
}

// ---- Sharing ------------------------------------------------------------------------------

class Sharing : public OptionsSheet {
protected:
    // dynamic_pointer_cast yields null both when nothing is presented and when something else is,
    // so EXPECT_FALSE on it covers both.
    std::shared_ptr<ui::ActivityViewController> shareSheet(GifOptionsViewController& sheet) {
        return std::dynamic_pointer_cast<ui::ActivityViewController>(
            sheet.presentedViewController());
    }
    // Puts the idiom back to phone, because the pad case changes the shared current device and
    // later tests expect the phone layout.
    void TearDown() override {
        ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::phone);
        OptionsSheet::TearDown();
    }
};

TEST_F(Sharing, HandsTheServedGifToTheShareSheetThenTakesTheSpinnerAway) {
    const Content gif = catalogueItem();
    const auto sheet = openSheet(gif);
    tapAction(*sheet, GifOptionsViewController::shareAction);
    dispatch::mainloop::drain();
    // Right after the tap only the spinner has been shown; the share sheet waits for the share
    // delay and the read.
    EXPECT_EQ(displays(), std::vector{spinner});
    EXPECT_FALSE(shareSheet(*sheet)) << "not before 0.1 s";

    finishWork();
    const auto share = shareSheet(*sheet);
    ASSERT_TRUE(share);
    // The shared item is the bytes the server sends for the original rendition, wrapped as one
    // data item.
    const std::string bytes = served(*gif.images->original->url);
    ASSERT_EQ(share->activityItems().size(), 1u);
    EXPECT_EQ(share->activityItems()[0],
              ui::ActivityItem(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_TRUE(share->applicationActivities().empty());
    EXPECT_FALSE(share->popoverPresentationController());
    // The spinner stays up until the share sheet's presentation transition has run.
    EXPECT_TRUE(ProgressOverlay::shared()->state().isVisible) << "until the sheet is in place";

    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    EXPECT_FALSE(ProgressOverlay::shared()->state().isVisible);
    EXPECT_TRUE(messages().empty());

    EXPECT_EQ(buttonTitles(*share->panel()),
              (std::vector<std::string>{"Save to Downloads", "Cancel"}));
    const auto downloads = testsupport::caseFolder();
    // Points the Downloads folder at a folder of this case, so "Save to Downloads" writes where
    // the case can read it back as varnelo.gif.
    testsupport::ScopedEnv downloadFolder("XDG_DOWNLOAD_DIR", downloads.string());
    ASSERT_TRUE(driver->tap(*buttonTitled(*share->panel(), "Save to Downloads")));
    finishWork();
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    EXPECT_EQ(testsupport::readBytes(downloads / "varnelo.gif"), bytes);
    // Saving closes only the share sheet; the options sheet stays presented over the detail
    // screen.
    EXPECT_FALSE(sheet->presentedViewController()) << "the share sheet closed";
    EXPECT_EQ(presented()->presentedViewController(), sheet) << "the options sheet stays";
}

// On a pad the share sheet is a popover anchored to the sheet's view with a zero-size rect at the
// screen's centre; for a 390 by 844 screen that is {195, 422, 0, 0}, with no arrow.
TEST_F(Sharing, OnThePadThePopoverHasNoArrowAndPointsAtTheScreensCentre) {
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    const auto sheet = openSheet(catalogueItem());
    tapAction(*sheet, GifOptionsViewController::shareAction);
    finishWork();
    const auto share = shareSheet(*sheet);
    ASSERT_TRUE(share);
    const auto* popover = share->popoverPresentationController();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->sourceView.lock(), sheet->view());
    const auto screen = ui::Screen::main().bounds();
    EXPECT_EQ(popover->sourceRect,
              (graphics::Rect{screen.size.width / 2, screen.size.height / 2, 0, 0}));
    EXPECT_EQ(popover->permittedArrowDirections, ui::PopoverArrowDirection::none);
}

TEST_F(Sharing, WithoutAReadableGifTheSpinnerGoesAndNoSheetComes) {
    // Bodies past the limit, counted as they go out: one announced in the head, and one sent in
    // chunks without a length that would run on to twice the limit.
    LocalServer huge;
    // wholeBodyLimit is the read limit the app enforces; both routes below send more than this.
    const auto limit = static_cast<size_t>(net::wholeBodyLimit);
    std::atomic<size_t> announcedSent = 0;
    std::atomic<size_t> unannouncedSent = 0;
    // Writes one chunk of at most 64 KiB of 'G', less when most is smaller, and adds its size to
    // sent before the write; returning the write's result stops the provider once the connection
    // is gone.
    const auto sendFiller = [](std::atomic<size_t>& sent, size_t most, httplib::DataSink& sink) {
        const std::string chunk(std::min<size_t>(most, 64 * 1024), 'G');
        sent += chunk.size();
        return sink.write(chunk.data(), chunk.size());
    };
    huge.server().Get("/announced.gif", [&](const httplib::Request&, httplib::Response& response) {
        // The announced route declares limit + 1 bytes in its head, so a client that checks the
        // length can refuse before reading the body.
        response.set_content_provider(limit + 1, "image/gif",
                                      [&](size_t, size_t length, httplib::DataSink& sink) {
                                          return sendFiller(announcedSent, length, sink);
                                      });
    });
    huge.server().Get("/unannounced.gif",
                      [&](const httplib::Request&, httplib::Response& response) {
                          response.set_chunked_content_provider(
                              "image/gif", [&](size_t offset, httplib::DataSink& sink) {
                                  // Ends the chunked body at twice the limit; below that, 2 *
                                  // limit - offset caps the last chunk so the total never passes
                                  // it.
                                  if (offset >= 2 * limit) {
                                      sink.done();
                                      return true;
                                  }
                                  return sendFiller(unannouncedSent, 2 * limit - offset, sink);
                              });
                      });
    huge.start();

    // Has images and an original rendition but no URL, and is the base that the other cases copy
    // before setting an address.
    Content withoutAddress = item("x", "x");
    withoutAddress.images.emplace().original.emplace();
    Content notAnAddress = withoutAddress;
    notAnAddress.images->original->url = "";
    Content announcedPastLimit = withoutAddress;
    announcedPastLimit.images->original->url = huge.address("/announced.gif");
    Content unannouncedPastLimit = withoutAddress;
    unannouncedPastLimit.images->original->url = huge.address("/unannounced.gif");
    Content missing = withoutAddress;
    // A path on the fixture server that serves no file, so the read ends with a not-found answer.
    missing.images->original->url = server.baseUrl() + "/media/none/none.gif";
    const std::pair<const char*, std::optional<Content>> cases[] = {
        {"no item", std::nullopt},
        {"no address", withoutAddress},
        {"an empty address", notAnAddress},
        {"not found", missing},
        {"announced past the limit", announcedPastLimit},
        {"sent past the limit without a length", unannouncedPastLimit},
    };
    const auto sheet = openSheet(std::nullopt);
    // Captures console output across all six cases: a refused share must print nothing as well as
    // show nothing.
    foundation::Console::Capture console;
    for (const auto& [name, gif] : cases) {
        SCOPED_TRACE(name);
        sheet->setGif(gif);
        tapAction(*sheet, GifOptionsViewController::shareAction);
        finishWork();
        EXPECT_FALSE(shareSheet(*sheet));
        EXPECT_FALSE(ProgressOverlay::shared()->state().isVisible);
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(console.lines().empty());
    // The announced body is refused on its head, so well under a tenth of it is ever sent.
    EXPECT_LT(announcedSent.load(), limit / 10) << "refused on the head, never sent in full";
    // The chunked body is read until it passes the limit; the quarter of a limit on top allows for
    // chunks the server sent before the client stopped.
    EXPECT_LE(unannouncedSent.load(), limit + limit / 4)
        << "refused once the bytes received pass the limit";
}

TEST_F(Sharing, AReadThatEndsAfterTheSheetClosedPresentsNothing) {
    struct Case {
        const char* name;
        // Whether the sheet's closing transition is over before the read ends.
        bool closedBeforeTheReadEnds;
    };
    const Case cases[] = {{"while the sheet closes", false}, {"once the sheet is closed", true}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HeldGif held;
        Content gif = catalogueItem();
        gif.images->original->url = held.address();
        const auto sheet = openSheet(gif);
        const auto detail = presented();
        tapAction(*sheet, GifOptionsViewController::shareAction);
        // Runs the share delay, so the read starts; waitForRequest then confirms the server holds
        // it.
        dispatch::advance(GifOptionsViewController::shareDelay);
        dispatch::mainloop::drain();
        ASSERT_TRUE(held.waitForRequest());

        // Closing the options sheet while the read is held is what must stop a share sheet from
        // appearing later.
        ASSERT_TRUE(driver->tap(*sheet->exitButton()));
        if (testCase.closedBeforeTheReadEnds) {
            dispatch::advance(ui::ViewController::transitionDuration);
            dispatch::mainloop::drain();
            ASSERT_FALSE(detail->presentedViewController());
        }
        held.release();
        // Waits for the released read and its follow-up work to finish, so the checks below see
        // their results.
        testsupport::waitUntilSettled();
        EXPECT_FALSE(ProgressOverlay::shared()->state().isVisible) << "dismissed at once";
        EXPECT_FALSE(shareSheet(*sheet));

        // Runs a further transition, so a presentation queued late would have shown by now.
        dispatch::advance(ui::ViewController::transitionDuration);
        dispatch::mainloop::drain();
        EXPECT_FALSE(shareSheet(*sheet));
        EXPECT_FALSE(detail->presentedViewController());
        EXPECT_EQ(presented(), detail);
        presenter->dismiss(false);
        dispatch::mainloop::drain();
    }
    EXPECT_TRUE(messages().empty());
}

// ---- Saving the GIF -----------------------------------------------------------------------

TEST_F(OptionsSheet, SavesTheServedGifAsOnePhoto) {
    const Content gif = catalogueItem();
    const auto sheet = openSheet(gif);
    foundation::Console::Capture console;
    tapAction(*sheet, GifOptionsViewController::downloadGifAction);
    finishWork();

    // Exactly one new asset: an image with a single photo resource.
    const auto assets = newAssets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].mediaType, photos::MediaType::image);
    ASSERT_EQ(assets[0].resources.size(), 1u);
    const auto* photo = assets[0].resource(photos::AssetResourceType::photo);
    ASSERT_TRUE(photo);
    // The saved photo is the fixed-height rendition's bytes, not the original's.
    EXPECT_EQ(testsupport::readBytes(photo->file), served(fixedHeightGif(gif)));
    ASSERT_FALSE(displays().empty());
    EXPECT_EQ(displays().front(), spinner);
    EXPECT_EQ(messages(), std::vector<std::string>{"success: Saved as GIF!"});
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(OptionsSheet, AGifThatCannotBeHadSavesNothingAndSaysSo) {
    const Content gif = catalogueItem();
    Content noFixedHeight = gif;
    noFixedHeight.images->fixedHeight.reset();
    Content notAnAddress = gif;
    notAnAddress.images->fixedHeight->url = "";
    Content notHttp = gif;
    notHttp.images->fixedHeight->url = "file:///etc/hostname";
    // The real GIF and movie bodies are the heads of the padded bodies, so an oversized body
    // begins like the media it imitates.
    const RefusedBodies refused(served(fixedHeightGif(gif)), served(originalMp4(gif)));
    Content announcedPastLimit = gif;
    announcedPastLimit.images->fixedHeight->url = refused.announcedPastLimit("gif");
    Content unannouncedPastLimit = gif;
    unannouncedPastLimit.images->fixedHeight->url = refused.unannouncedPastLimit("gif");
    struct Case {
        const char* name;
        std::optional<Content> item;
        std::optional<catalogue::Fault> fault;
    };
    const Case cases[] = {
        {"no item", std::nullopt, {}},
        {"no fixed-height rendition", noFixedHeight, {}},
        {"an empty address", notAnAddress, {}},
        {"a local file's address", notHttp, {}},
        {"not found", gif, catalogue::Fault::httpStatus(404, catalogue::Fault::Target::media)},
        {"a truncated body", gif, catalogue::Fault::malformedBody(catalogue::Fault::Target::media)},
        {"the GIF announced past the limit", announcedPastLimit, {}},
        {"the GIF sent past the limit in chunks", unannouncedPastLimit, {}},
    };
    const auto sheet = openSheet(gif);
    foundation::Console::Capture console;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        sheet->setGif(testCase.item);
        // Fault cases keep the good item and make the fixture server fail its next request, so
        // only the server's answer differs from a working save.
        if (testCase.fault)
            server.failNext(1, *testCase.fault);
        tapAction(*sheet, GifOptionsViewController::downloadGifAction);
        finishWork();
    }
    // One failure message for each of the eight cases, no asset and no console line.
    EXPECT_EQ(messages(), std::vector<std::string>(std::size(cases), failure));
    EXPECT_TRUE(newAssets().empty());
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(OptionsSheet, ARefusedGifSavePrintsTheLibrarysErrorOnce) {
    const auto sheet = openSheet(catalogueItem());
    // Denies photo library access only for this case; the refused library write prints its error
    // once and reports the failure message.
    testsupport::ScopedEnv denied("VARNELO_PHOTOS_ACCESS", "denied");
    foundation::Console::Capture console;
    tapAction(*sheet, GifOptionsViewController::downloadGifAction);
    finishWork();
    EXPECT_EQ(messages(), std::vector{failure});
    EXPECT_EQ(console.lines().size(), 1u);
    EXPECT_TRUE(newAssets().empty());
}

TEST_F(OptionsSheet, TwoQuickSavesBothLandEvenWhenTheSheetClosesAtOnce) {
    const auto sheet = openSheet(catalogueItem());
    // Both taps come before any work runs, and the sheet closes at once; both saves must still
    // finish, each with its event, asset and message.
    tapAction(*sheet, GifOptionsViewController::downloadGifAction);
    tapAction(*sheet, GifOptionsViewController::downloadGifAction);
    ASSERT_TRUE(driver->tap(*sheet->exitButton()));
    dispatch::advance(ui::ViewController::transitionDuration);
    finishWork();
    EXPECT_FALSE(presented()->presentedViewController());
    EXPECT_EQ(eventsNamed(GifOptionsViewController::downloadedEvent).size(), 2u);
    EXPECT_EQ(newAssets().size(), 2u);
    EXPECT_EQ(messages(), std::vector<std::string>(2, "success: Saved as GIF!"));
}

TEST_F(OptionsSheet, ASheetClosedDuringASaveIsDestroyedOnTheMainThread) {
    Content gif = catalogueItem();
    // The held answer carries the real fixed-height bytes, so the save succeeds once released.
    HeldGif held(served(fixedHeightGif(gif)));
    gif.images->fixedHeight->url = held.address();
    const auto ended =
        std::make_shared<std::atomic<DestructionProbe::Ended>>(DestructionProbe::Ended::notYet);
    // Observes the sheet without keeping it alive, so the case can tell when the last owner lets
    // it go.
    std::weak_ptr<GifOptionsViewController> watched;
    {
        const auto sheet = openSheet(gif);
        sheet->view()->addSubview(std::make_shared<DestructionProbe>(ended));
        watched = sheet;
        tapAction(*sheet, GifOptionsViewController::downloadGifAction);
        ASSERT_TRUE(held.waitForRequest());
        ASSERT_TRUE(driver->tap(*sheet->exitButton()));
    }
    dispatch::advance(ui::ViewController::transitionDuration);
    dispatch::mainloop::drain();
    ASSERT_FALSE(presented()->presentedViewController());
    // With the sheet closed and the case's reference gone, the running save is what keeps the
    // sheet alive.
    ASSERT_FALSE(watched.expired()) << "the save holds the closed sheet";

    held.release();
    finishWork();
    EXPECT_TRUE(watched.expired());
    // Ending the save released the sheet's last reference, and the probe shows its view tree was
    // destroyed on the main thread.
    EXPECT_EQ(ended->load(), DestructionProbe::Ended::onMainThread);
    EXPECT_EQ(messages(), std::vector<std::string>{"success: Saved as GIF!"});
    EXPECT_EQ(newAssets().size(), 1u);
}

// ---- Saving the MP4 -----------------------------------------------------------------------

TEST_F(OptionsSheet, KeepsTheMp4InDocumentsAndAddsThatFileAsAVideo) {
    const Content gif = catalogueItem();
    const auto sheet = openSheet(gif);
    foundation::Console::Capture console;
    tapAction(*sheet, GifOptionsViewController::downloadMp4Action);
    // Two taps write one file named after the item's id and add two video assets, each holding
    // that file's bytes.
    tapAction(*sheet, GifOptionsViewController::downloadMp4Action);
    finishWork();

    const auto kept = documents(*gif.id + ".mp4");
    EXPECT_EQ(testsupport::readBytes(kept), served(originalMp4(gif)));
    const auto assets = newAssets();
    ASSERT_EQ(assets.size(), 2u) << "one video for each save, one file";
    for (const auto& asset : assets) {
        EXPECT_EQ(asset.mediaType, photos::MediaType::video);
        const auto* video = asset.resource(photos::AssetResourceType::video);
        ASSERT_TRUE(video);
        EXPECT_EQ(testsupport::readBytes(video->file), testsupport::readBytes(kept));
    }
    EXPECT_EQ(messages(), std::vector<std::string>(2, "success: Saved as MP4!"));
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(OptionsSheet, TheKeptMp4IsNamedAfterTheIdInsideDocuments) {
    // A missing or empty id falls back to varnelo. A slash becomes %2F and a percent sign %25, so
    // an id cannot name a folder. "." and ".." just get ".mp4" added, giving the plain names
    // "..mp4" and "...mp4".
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"abc123", "abc123.mp4"}, {std::nullopt, "varnelo.mp4"},
        {"", "varnelo.mp4"},      {"../x", "..%2Fx.mp4"},
        {"a/b", "a%2Fb.mp4"},     {"50%", "50%25.mp4"},
        {".", "..mp4"},           {"..", "...mp4"},
    };
    for (const auto& [id, name] : cases) {
        SCOPED_TRACE(id.value_or("(none)"));
        EXPECT_EQ(GifOptionsViewController::savedMp4Path(id), documents(name));
    }
}

// An id of "../x" is saved as "..%2Fx.mp4" inside Documents, and nothing appears at x.mp4 in the
// home directory.
TEST_F(OptionsSheet, AnIdThatClimbsOutStillSavesInsideDocuments) {
    Content gif = catalogueItem();
    gif.id = "../x";
    const auto sheet = openSheet(gif);
    tapAction(*sheet, GifOptionsViewController::downloadMp4Action);
    finishWork();
    EXPECT_TRUE(std::filesystem::is_regular_file(documents("..%2Fx.mp4")));
    EXPECT_FALSE(std::filesystem::exists(foundation::Sandbox::homeDirectory() / "x.mp4"));
    EXPECT_EQ(messages(), std::vector<std::string>{"success: Saved as MP4!"});
}

TEST_F(OptionsSheet, WithoutLibraryAccessTheMp4IsStillKept) {
    const Content gif = catalogueItem();
    const auto sheet = openSheet(gif);
    // Keeping the file comes before the library step: with access denied the MP4 is still written,
    // the failure is reported and, unlike the refused GIF save, nothing is printed.
    testsupport::ScopedEnv denied("VARNELO_PHOTOS_ACCESS", "denied");
    foundation::Console::Capture console;
    tapAction(*sheet, GifOptionsViewController::downloadMp4Action);
    finishWork();
    EXPECT_EQ(testsupport::readBytes(documents(*gif.id + ".mp4")), served(originalMp4(gif)));
    EXPECT_EQ(messages(), std::vector{failure});
    EXPECT_TRUE(newAssets().empty());
    EXPECT_TRUE(console.lines().empty());
}

TEST_F(OptionsSheet, AnMp4ThatCannotBeHadOrKeptGoesNowhere) {
    const Content gif = catalogueItem();
    Content noMp4Rendition = gif;
    noMp4Rendition.images->originalMp4.reset();
    Content noMp4Address = gif;
    noMp4Address.images->originalMp4->mp4.reset();
    // Earlier cases keep this item's MP4 in the program's one Documents folder.
    std::filesystem::remove(documents(*gif.id + ".mp4"));
    Content unwritable = gif;
    unwritable.id = "taken";
    // A folder at the file's path, so writing taken.mp4 must fail and leave the folder as it was.
    std::filesystem::create_directories(documents("taken.mp4"));
    struct Case {
        const char* name;
        Content item;
        std::optional<catalogue::Fault> fault;
    };
    const Case cases[] = {
        {"no original_mp4", noMp4Rendition, {}},
        {"no address", noMp4Address, {}},
        {"not found", gif, catalogue::Fault::httpStatus(404, catalogue::Fault::Target::media)},
        {"a truncated body", gif, catalogue::Fault::malformedBody(catalogue::Fault::Target::media)},
        {"a folder where the file goes", unwritable, {}},
    };
    const auto sheet = openSheet(gif);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        sheet->setGif(testCase.item);
        if (testCase.fault)
            server.failNext(1, *testCase.fault);
        tapAction(*sheet, GifOptionsViewController::downloadMp4Action);
        finishWork();
    }
    EXPECT_EQ(messages(), std::vector<std::string>(std::size(cases), failure));
    // None of the failures may leave a file under the good item's id.
    EXPECT_FALSE(std::filesystem::exists(documents(*gif.id + ".mp4")));
    EXPECT_TRUE(std::filesystem::is_directory(documents("taken.mp4")));
    EXPECT_TRUE(newAssets().empty());
}

TEST_F(OptionsSheet, OnlyAMovieReplacesTheKeptMp4) {
    const Content gif = catalogueItem();
    const auto kept = documents(*gif.id + ".mp4");
    // An earlier good save, with other bytes than this item's movie.
    const std::string earlier = testsupport::readBytes(testsupport::makeMedia(
        "earlier.mp4", "-f lavfi -i testsrc=size=64x48:rate=5 -t 1 -pix_fmt yuv420p"));
    testsupport::writeBytes(kept, earlier);
    const RefusedBodies refused(served(fixedHeightGif(gif)), served(originalMp4(gif)));
    // Copies the item with only the mp4 address changed.
    const auto withMp4At = [&gif](const std::string& address) {
        Content changed = gif;
        changed.images->originalMp4->mp4 = address;
        return changed;
    };
    struct Case {
        const char* name;
        Content item;
        std::optional<catalogue::Fault> fault;
    };
    // Each body is not a movie of acceptable size: an HTML page, GIF bytes, a JSON answer from the
    // server's fault, and two bodies past the limit.
    const Case cases[] = {
        {"an HTML page", withMp4At(refused.page()), {}},
        {"the GIF's bytes", withMp4At(fixedHeightGif(gif)), {}},
        {"a JSON answer", gif, catalogue::Fault::wrongTypedBody(catalogue::Fault::Target::media)},
        {"the movie announced past the limit", withMp4At(refused.announcedPastLimit("mp4")), {}},
        {"the movie sent past the limit in chunks",
         withMp4At(refused.unannouncedPastLimit("mp4")),
         {}},
    };
    const auto sheet = openSheet(gif);
    // Documents as it stands before the failures; each case must leave this listing unchanged.
    const auto entriesBefore = documentsEntries();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        sheet->setGif(testCase.item);
        if (testCase.fault)
            server.failNext(1, *testCase.fault);
        tapAction(*sheet, GifOptionsViewController::downloadMp4Action);
        finishWork();
        // The earlier file must survive each refused body byte for byte.
        EXPECT_TRUE(testsupport::readBytes(kept) == earlier) << "kept byte for byte";
        EXPECT_EQ(documentsEntries(), entriesBefore) << "no temporary file left";
    }
    EXPECT_EQ(messages(), std::vector<std::string>(std::size(cases), failure));
    EXPECT_TRUE(newAssets().empty());

    // Last, the good item: its movie replaces the earlier file and adds one video asset.
    sheet->setGif(gif);
    tapAction(*sheet, GifOptionsViewController::downloadMp4Action);
    finishWork();
    EXPECT_TRUE(testsupport::readBytes(kept) == served(originalMp4(gif))) << "a movie replaces it";
    EXPECT_EQ(newAssets().size(), 1u);
    EXPECT_EQ(messages().back(), "success: Saved as MP4!");
}

// ---- Live Photo, up to the conversion -----------------------------------------------------

TEST_F(OptionsSheet, ALivePhotoWithoutAPlayingVideoOnlyLogs) {
    // A sized item has no playing asset, so the Live Photo action logs its event and shows nothing
    // on the overlay.
    const auto sheet = openSheet(sizedItem("270", "480"));
    ASSERT_FALSE(sheet->asset());
    tapAction(*sheet, GifOptionsViewController::livePhotoAction);
    finishWork();
    EXPECT_EQ(eventsNamed(GifOptionsViewController::livePhotoEvent).size(), 1u);
    EXPECT_TRUE(displays().empty());
}

TEST_F(OptionsSheet, ALivePhotoWithoutLibraryAccessAsksForItAndConvertsNothing) {
    const auto sheet = openSheet(catalogueItem());
    ASSERT_TRUE(sheet->asset());
    // Counts the working folder's entries before the taps, or 0 when it does not exist, so a
    // conversion step writing there would change the count.
    const auto working = foundation::Sandbox::cachesDirectory() / "com.varnelo.LivePhoto";
    const auto filesBefore = std::filesystem::exists(working)
                                 ? std::distance(std::filesystem::directory_iterator(working), {})
                                 : 0;
    // A limited grant is answered as authorised: it converts (see OptionsLivePhotoTests).
    for (const char* access : {"denied", "restricted"}) {
        testsupport::ScopedEnv refused("VARNELO_PHOTOS_ACCESS", access);
        tapAction(*sheet, GifOptionsViewController::livePhotoAction);
        finishWork();
    }
    EXPECT_EQ(displays(), std::vector<ProgressOverlayState>(
                              2, {true, ProgressOverlayKind::error,
                                  GifOptionsViewController::accessRequiredMessage, 0}));
    EXPECT_TRUE(newAssets().empty());
    const auto filesAfter = std::filesystem::exists(working)
                                ? std::distance(std::filesystem::directory_iterator(working), {})
                                : 0;
    EXPECT_EQ(filesAfter, filesBefore) << "the writer was not called";
}

TEST_F(OptionsSheet, ALivePhotoRunWithoutAPairOrASaveEndsInTheErrorMessage) {
    // Drives the static completion steps in order: no generated pair, a failed save and a
    // successful save, which give two failures then the Live Photo success.
    GifOptionsViewController::saveGeneratedResources(std::nullopt);
    GifOptionsViewController::livePhotoSaved(false);
    GifOptionsViewController::livePhotoSaved(true);
    // The messages reach the overlay only after the main loop runs.
    dispatch::mainloop::drain();
    EXPECT_EQ(messages(),
              (std::vector<std::string>{failure, failure, "success: LivePhoto Saved!"}));
}

TEST_F(OptionsSheet, AFractionPastTheEndIsPassedOnButDrawnAsAFullBar) {
    // The state keeps the fraction as given, 1.25, but the drawn fill is as wide as the track, so
    // values past 1 are drawn as a full bar.
    GifOptionsViewController::showConversionProgress(1.25);
    dispatch::mainloop::drain();
    EXPECT_EQ(displays(), (std::vector<ProgressOverlayState>{
                              {true, ProgressOverlayKind::progress, std::nullopt, 1.25}}));
    const auto& view = *ProgressOverlay::shared()->view();
    EXPECT_EQ(view.progressFill()->frame().width(), view.progressTrack()->bounds().width());
}

} // namespace
} // namespace detailtest
