#pragma once

#include "Varnelo/service/GifContent.h"
#include "catalogue/Server.h"
#include "support/TestSupport.h"
#include "ui/Storyboard.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace browsetest {

// Starts the demo catalogue, points the service client at it, resets the device and registers
// the browse nibs and a "Main" storyboard holding the detail scene and what `addScenes` adds.
// Fails the test (fatally) when the catalogue cannot start.
void prepareBrowsing(catalogue::Server& server, std::optional<testsupport::ScopedEnv>& serviceUrl,
                     const std::function<void(ui::StoryboardDefinition&)>& addScenes = {});

// Pages of the catalogue fetched directly through the service client, waiting (real time) for
// the answer; the test fails when no page came.
std::vector<varnelo::Content> trendingPage(int offset);
std::vector<varnelo::Content> searchPage(const std::string& query);

} // namespace browsetest
