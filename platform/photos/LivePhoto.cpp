/*
 * Builds Live Photo answers from two local resource files and hands them to a handler on the main
 * queue. request numbers the call and moves the work to a user-initiated global queue. There,
 * answers uses loadPair to sort the URLs into one still and one movie, scales the still with
 * scaledStill, and makes a degraded and a final LivePhoto that share size, URLs and identifier.
 * Those answers are then posted to the main queue in that order. Any failure on the way becomes a
 * single final answer with no Live Photo and the error under livePhotoInfoErrorKey.
 */
#include "photos/LivePhoto.h"

#include "dispatch/Queue.h"
#include "foundation/FileIO.h"
#include "imageio/ExifWriter.h"
#include "imageio/ImageDecoder.h"
#include "imageio/ImageFormat.h"
#include "imageio/ImageScaling.h"
#include "photos/MovieProbe.h"
#include "photos/PhotosError.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace photos {
namespace {

// A degraded answer without a placeholder shows the still shrunk to fit this square.
constexpr graphics::Size degradedBounds{128, 128};
// Enough of a file's start for every image signature the platform reads.
constexpr std::size_t signatureLength = 8;

// What loadPair checked: the two URLs as given, the identifier both files share, and the full-size
// decoded still.
struct Pair {
    foundation::Url imageFileUrl;
    foundation::Url videoFileUrl;
    std::string assetIdentifier;
    std::shared_ptr<const graphics::Image> still;
};

// A URL that is not a file URL fails as invalidResource. A file URL whose path is not a regular
// file (missing, a folder, or with unreadable status) fails as missingResource.
foundation::Expected<std::filesystem::path> localFile(const foundation::Url& url) {
    if (!url.isFileUrl())
        return makeError(ErrorCode::invalidResource,
                         "only local files make a Live Photo: " + url.absoluteString());
    const std::filesystem::path path = url.path();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return makeError(ErrorCode::missingResource, "no file at " + path.string());
    return path;
}

// True when the file begins with a JPEG's signature. A Live Photo's still is a JPEG, and
// telling it so spares it the movie probe, which libav reports on stderr as a refused format.
bool isJpegFile(const std::filesystem::path& path) {
    // Reads at most signatureLength bytes and cuts head to what was read. A 3-byte file is judged
    // on 3 bytes, and a file that cannot be opened is judged on none.
    std::ifstream file(path, std::ios::binary);
    std::string head(signatureLength, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    return imageio::imageFormat(head) == imageio::ImageFormat::jpeg;
}

// Tells the still (a JPEG, or else any file that is no movie) from the movie, then checks that
// the two carry one identifier and that the still decodes.
foundation::Expected<Pair> loadPair(const std::vector<foundation::Url>& resourceFileUrls) {
    std::vector<foundation::Url> stills;
    std::vector<std::pair<foundation::Url, std::string>> movies;
    // The first URL that is not a local regular file ends the load with its error, before the
    // remaining URLs are looked at.
    for (const auto& url : resourceFileUrls) {
        auto path = localFile(url);
        if (!path)
            return path.error();
        // A JPEG is never probed. Any other file that probeMovie refuses is counted as a still,
        // and it is only checked as an image later, at decode.
        if (isJpegFile(*path)) {
            stills.push_back(url);
        } else if (auto movie = probeMovie(*path)) {
            movies.emplace_back(url, movie->contentIdentifier);
        } else {
            stills.push_back(url);
        }
    }
    // Exactly one of each is required: two JPEGs give "2 stills and 0 movies", and one still with
    // two movies gives "1 stills and 2 movies".
    if (stills.size() != 1 || movies.size() != 1)
        return makeError(ErrorCode::invalidResource,
                         "a Live Photo is one still and one movie; got " +
                             std::to_string(stills.size()) + " stills and " +
                             std::to_string(movies.size()) + " movies");
    const auto& [videoFileUrl, contentIdentifier] = movies.front();
    auto bytes = foundation::readFile(stills.front().path());
    if (!bytes)
        return makeError(ErrorCode::missingResource, bytes.error().description);
    const auto assetIdentifier = imageio::assetIdentifier(*bytes);
    if (!assetIdentifier)
        return makeError(ErrorCode::invalidResource, "the still carries no asset identifier");
    // The identifiers are compared before decoding, so a mismatched pair fails without paying for
    // a full image decode.
    if (*assetIdentifier != contentIdentifier)
        return makeError(ErrorCode::invalidResource,
                         "the movie's content identifier \"" + contentIdentifier +
                             "\" is not the still's asset identifier \"" + *assetIdentifier + "\"");
    auto still = imageio::decodeImage(*bytes);
    if (!still)
        return makeError(ErrorCode::invalidResource,
                         "the still is not an image: " + still.error().description);
    return Pair{stills.front(), videoFileUrl, *assetIdentifier, *still};
}

foundation::Expected<std::shared_ptr<const graphics::Image>>
scaledStill(const std::shared_ptr<const graphics::Image>& still, graphics::Size targetSize,
            ImageContentMode contentMode) {
    const imageio::PixelSize source{still->pixelWidth(), still->pixelHeight()};
    const imageio::PixelSize size = contentMode == ImageContentMode::aspectFill
                                        ? imageio::aspectFillSize(source, targetSize)
                                        : imageio::aspectFitSize(source, targetSize);
    // When the computed size equals the source size, the decoded still is shared as it is instead
    // of being resized into a copy.
    if (size == source)
        return still;
    return imageio::resizeImage(*still, size);
}

} // namespace

LivePhoto::LivePhoto(Key, std::shared_ptr<const graphics::Image> image, graphics::Size size,
                     foundation::Url imageFileUrl, foundation::Url videoFileUrl,
                     std::string assetIdentifier)
    : image_(std::move(image)), size_(size), imageFileUrl_(std::move(imageFileUrl)),
      videoFileUrl_(std::move(videoFileUrl)), assetIdentifier_(std::move(assetIdentifier)) {}

std::vector<LivePhoto::Answer>
LivePhoto::answers(const std::vector<foundation::Url>& resourceFileUrls,
                   std::shared_ptr<const graphics::Image> placeholderImage,
                   graphics::Size targetSize, ImageContentMode contentMode) {
    // A failed request gives one non-degraded answer with no Live Photo and the error, so the
    // handler runs exactly once.
    const auto failure = [](foundation::Error error) {
        return std::vector<Answer>{
            {nullptr, {{livePhotoInfoIsDegradedKey, false}, {livePhotoInfoErrorKey, error}}}};
    };
    auto pair = loadPair(resourceFileUrls);
    if (!pair)
        return failure(pair.error());
    auto still = scaledStill(pair->still, targetSize, contentMode);
    if (!still)
        return failure(still.error());
    const graphics::Size size{double((*still)->pixelWidth()), double((*still)->pixelHeight())};
    std::shared_ptr<const graphics::Image> standIn = std::move(placeholderImage);
    if (!standIn) {
        auto small = imageio::scaleToFit(*still, degradedBounds);
        standIn = small ? *small : *still;
    }
    const auto make = [&](std::shared_ptr<const graphics::Image> image) {
        return std::make_shared<const LivePhoto>(Key{}, std::move(image), size, pair->imageFileUrl,
                                                 pair->videoFileUrl, pair->assetIdentifier);
    };
    return {{make(standIn), {{livePhotoInfoIsDegradedKey, true}}},
            {make(*still), {{livePhotoInfoIsDegradedKey, false}}}};
}

LivePhotoRequestId LivePhoto::request(const std::vector<foundation::Url>& resourceFileUrls,
                                      std::shared_ptr<const graphics::Image> placeholderImage,
                                      graphics::Size targetSize, ImageContentMode contentMode,
                                      ResultHandler resultHandler) {
    // One atomic counter is shared by every call, so ids stay distinct across threads; the first
    // request returns 1.
    static std::atomic<LivePhotoRequestId> lastId{0};
    const LivePhotoRequestId id = ++lastId;
    dispatch::Queue::global(dispatch::QualityOfService::userInitiated)
        .async([resourceFileUrls, placeholderImage = std::move(placeholderImage), targetSize,
                contentMode, handler = std::move(resultHandler)]() mutable {
            // Queued one after the other from here, so the degraded answer comes first. The
            // last answer takes the handler along, so no copy of it, and of the screen it may
            // hold, is left to die on the worker.
            auto all =
                answers(resourceFileUrls, std::move(placeholderImage), targetSize, contentMode);
            for (std::size_t index = 0; index < all.size(); ++index) {
                const bool last = index + 1 == all.size();
                auto answerHandler = last ? std::move(handler) : handler;
                dispatch::Queue::main().async(
                    [handler = std::move(answerHandler), answer = std::move(all[index])] {
                        // The null check runs on the main queue for each answer. A request without
                        // a handler still does all the loading and then drops its answers.
                        if (handler)
                            handler(answer.livePhoto, answer.info);
                    });
            }
        });
    // The id is returned before any work has run; nothing here uses it to match or cancel answers.
    return id;
}

} // namespace photos
