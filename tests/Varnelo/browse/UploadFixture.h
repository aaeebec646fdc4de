#pragma once

#include "../service/RecordingServer.h"
#include "ProfileFixture.h"
#include "Varnelo/browse/SelectFileViewController.h"
#include "Varnelo/browse/UploadFileViewController.h"
#include "foundation/Console.h"
#include "support/TestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uploadtest {

// The upload road from the profile: the file selection screen pushed by the profile's upload
// button, and the upload screens the storyboard makes (each kept, so a test can count the
// segues that reached one). Every address the road could reach, the upload address included,
// points at a local server that records what arrives; the console is captured.
class UploadRoad : public profiletest::ProfileRoad {
protected:
    void SetUp() override;
    // Dismisses what is presented: a presented tag modal and its upload screen hold each other
    // until then.
    void TearDown() override;
    void extendStoryboard(ui::StoryboardDefinition& definition) override;

    // Taps the profile's upload button; the file selection screen on top, or null.
    std::shared_ptr<varnelo::SelectFileViewController> openSelectFile();
    // Photos added to the library, as records with their identifier and file address.
    std::vector<varnelo::Images> libraryRecords(int count);
    // Gives the screen the records and reloads its grid.
    void fill(varnelo::SelectFileViewController& screen, std::vector<varnelo::Images> records);
    // Waits (real time) until `count` upload screens were made, then lets the presentation end.
    bool awaitUploadScreens(size_t count);
    // An upload screen for the record, presented over the profile without animation.
    std::shared_ptr<varnelo::UploadFileViewController>
    presentUpload(std::optional<varnelo::Images> record);
    // The view of the screen's tree with the identifier, or null.
    static std::shared_ptr<ui::View> find(ui::ViewController& screen, const std::string& name);
    // Lines printed so far that equal the line.
    [[nodiscard]] long printed(const std::string& line) const;

    servicetest::RecordingServer network;
    std::optional<testsupport::ScopedEnv> serviceUrl;
    std::optional<testsupport::ScopedEnv> uploadUrl;
    std::vector<std::shared_ptr<varnelo::UploadFileViewController>> uploadScreens;
    foundation::Console::Capture console;
};

} // namespace uploadtest
