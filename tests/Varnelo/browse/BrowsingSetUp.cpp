/*
 * Shared set-up for the browse tests. It starts the demo catalogue server, points the service at
 * it and registers the nibs and scenes. It also fetches catalogue pages synchronously, by spinning
 * the main loop until the service client's callback has run.
 */
#include "BrowsingSetUp.h"

#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/service/GifManager.h"
#include "dispatch/MainLoop.h"
#include "ui/Device.h"

#include <gtest/gtest.h>

namespace browsetest {
namespace {

std::vector<varnelo::Content> fetchPage(std::optional<std::string> query, varnelo::ApiEndPoint mode,
                                        int offset) {
    std::optional<std::vector<varnelo::Content>> items;
    bool answered = false;
    varnelo::GifManager::shared().fetch(
        std::move(query), mode, offset,
        [&](std::optional<varnelo::GifContent> content, std::optional<foundation::Error>) {
            // Set before the content is looked at, so a failed answer also ends the wait below.
            answered = true;
            if (content)
                items = content->data;
        });
    // These are non-fatal checks, so the helper still returns, with an empty page when nothing
    // came.
    EXPECT_TRUE(dispatch::mainloop::runUntil([&] { return answered; }));
    EXPECT_TRUE(items) << "the catalogue answered no page";
    return items.value_or(std::vector<varnelo::Content>{});
}

} // namespace

void prepareBrowsing(catalogue::Server& server, std::optional<testsupport::ScopedEnv>& serviceUrl,
                     const std::function<void(ui::StoryboardDefinition&)>& addScenes) {
    const auto status = server.start(VARNELO_CATALOGUE_DIR);
    // A fatal failure here returns from this helper; googletest then skips the body of a test
    // whose SetUp called it.
    ASSERT_TRUE(status.ok()) << status.error().description;
    // emplace destroys any earlier value before it constructs the new one.
    serviceUrl.emplace("VARNELO_SERVICE_URL", server.baseUrl());
    ui::Device::current().reset();
    varnelo::registerBrowseNibs();

    ui::StoryboardDefinition main;
    main.scenes["GifDetailViewController"] = [](ui::Storyboard&) {
        return varnelo::GifDetailViewController::make();
    };
    if (addScenes)
        addScenes(main);
    ui::Storyboard::registerStoryboard("Main", std::move(main));
}

std::vector<varnelo::Content> trendingPage(int offset) {
    // The endpoint name is used exactly as it is spelled.
    return fetchPage(std::nullopt, varnelo::ApiEndPoint::tranding, offset);
}

std::vector<varnelo::Content> searchPage(const std::string& query) {
    return fetchPage(query, varnelo::ApiEndPoint::search, 0);
}

} // namespace browsetest
