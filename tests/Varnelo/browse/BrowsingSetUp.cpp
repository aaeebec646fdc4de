#include "BrowsingSetUp.h"

#include "Varnelo/browse/BrowseNibs.h"
#include "Varnelo/browse/GifDetailViewController.h"
#include "ui/Device.h"

#include <gtest/gtest.h>

namespace browsetest {

void prepareBrowsing(catalogue::Server& server, std::optional<testsupport::ScopedEnv>& serviceUrl,
                     const std::function<void(ui::StoryboardDefinition&)>& addScenes) {
    const auto status = server.start(VARNELO_CATALOGUE_DIR);
    ASSERT_TRUE(status.ok()) << status.error().description;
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

} // namespace browsetest
