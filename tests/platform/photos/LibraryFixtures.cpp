/*
 * Changes the shared photo library and blocks until each change completes. Also counts rows in the
 * library's index with the sqlite3 program and makes media files once per process. performChange
 * is the path every addition takes: it submits the change block, waits on a promise fulfilled by
 * the completion handler, and reports where that handler ran.
 */
#include "platform/photos/LibraryFixtures.h"

#include "dispatch/Queue.h"
#include "imageio/ExifWriter.h"
#include "photos/PhotoLibrary.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/media/MovieFixtures.h"
#include "support/TestSupport.h"

#include <chrono>
#include <future>
#include <stdexcept>

namespace testsupport {

ChangeOutcome performChange(const std::function<void()>& changes) {
    // The promise is shared so the completion handler keeps it alive even if it runs after this
    // function has stopped waiting and thrown.
    auto promise = std::make_shared<std::promise<ChangeOutcome>>();
    auto future = promise->get_future();
    photos::PhotoLibrary::shared().performChanges(
        changes, [promise](bool success, std::optional<foundation::Error> error) {
            // Records whether the completion ran on the library's queue and on the main thread,
            // for tests to check.
            promise->set_value({success, std::move(error),
                                photos::PhotoLibrary::shared().queue().isCurrent(),
                                dispatch::isMainThread()});
        });
    // After 60 seconds the wait throws instead of failing an assertion, which ends the test with
    // an exception.
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        throw std::runtime_error("the photo library never completed a change");
    return future.get();
}

std::string addPhoto(const std::string& imageData) {
    std::string identifier;
    const auto outcome = performChange([&] {
        identifier = photos::AssetChangeRequest::creationRequestForAsset(imageData)
                         ->placeholderForCreatedAsset()
                         .localIdentifier;
    });
    // The identifier is set inside the change block, and it is discarded when the change fails.
    return outcome.success ? identifier : "";
}

std::string addVideo(const std::filesystem::path& movie) {
    std::string identifier;
    const auto outcome = performChange([&] {
        identifier = photos::AssetChangeRequest::creationRequestForAssetFromVideo(
                         foundation::Url::fileUrl(movie))
                         ->placeholderForCreatedAsset()
                         .localIdentifier;
    });
    return outcome.success ? identifier : "";
}

int countInIndex(const std::string& whereClause) {
    const auto index = photos::PhotoLibrary::shared().folder() / "index.sqlite";
    // A library that has never been written to has no index yet, and it counts as zero.
    if (!std::filesystem::exists(index))
        return 0;
    // whereClause is inserted into the SQL unquoted; the default "1" counts every row. std::stoi
    // throws when the output does not start with a number.
    return std::stoi(commandOutput("sqlite3 '" + index.string() +
                                   "' \"SELECT count(*) FROM assets WHERE " + whereClause + "\""));
}

const std::filesystem::path& pngPhoto() {
    // A function-local static: the file is made on the first call, and the same path is returned
    // on every later call.
    static const auto path = makeMedia("photo.png", "-f lavfi -i testsrc=size=640x480 -frames:v 1");
    return path;
}

const std::filesystem::path& gifAnimation() {
    static const auto path =
        makeMedia("animation.gif", "-f lavfi -i testsrc=size=80x60:rate=5 -frames:v 5");
    return path;
}

const std::filesystem::path& mp4Movie() {
    static const auto path = makeMedia(
        "clip.mp4",
        "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v libx264 -pix_fmt yuv420p");
    return path;
}

const std::filesystem::path& movMovie() {
    static const auto path = makeMedia(
        "clip.mov",
        "-f lavfi -i testsrc=size=96x64:rate=10:duration=1 -c:v libx264 -pix_fmt yuv420p");
    return path;
}

LivePhotoFiles livePhotoFiles(const std::string& name, const std::string& stillIdentifier,
                              const std::string& movieIdentifier) {
    const auto source =
        makeMedia(name + "-source.jpg", "-f lavfi -i testsrc=size=320x240 -frames:v 1");
    const auto still = sandbox() / (name + ".jpg");
    // The JPEG must carry stillIdentifier. A failure throws with the writer's description.
    if (auto status = imageio::writeJpegWithAssetIdentifier(source, still, stillIdentifier);
        !status)
        throw std::runtime_error("writing the still failed: " + status.error().description);
    const auto movie = movietest::copyWithStillImageTime(movietest::testPattern(name + ".mp4"),
                                                         movieIdentifier, 1.0);
    return {still, movie};
}

} // namespace testsupport
