#pragma once

#include "Varnelo/media/LivePhotoResources.h"
#include "dispatch/Queue.h"
#include "dispatch/Turns.h"
#include "foundation/Url.h"
#include "photos/LivePhoto.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace media {
class AssetReader;
class AssetWriter;
} // namespace media

namespace varnelo {

// Turns a short local video into a Live Photo: a JPEG whose maker note carries a fresh asset
// identifier and a QuickTime movie whose metadata carries the same identifier and marks the
// still's moment, both in a working folder in Caches; and saves such a pair to the photo
// library.
//
// Every conversion runs on the one shared instance, which keeps the readers and the writer of
// the conversion in progress; conversions therefore take turns: one asked for while another
// runs waits, in order, until that one has delivered its result.
class LivePhoto {
public:
    using ProgressHandler = std::function<void(double fraction)>;
    // The Live Photo made from the pair and the pair; only the pair when the Live Photo could
    // not be made from it; neither when no pair was made.
    using Completion = std::function<void(std::shared_ptr<const photos::LivePhoto> livePhoto,
                                          std::optional<LivePhotoResources> resources)>;

    static LivePhoto& shared();
    // The concurrent queue conversions run on.
    static dispatch::Queue& queue();

    // Converts the video (a local file; any other address ends without a pair), using the
    // still image as the key photo when one is given, otherwise the video's frame at its
    // still-image time or halfway, cut as the movie's pictures are. Returns at once. When no
    // pair is made, the files the conversion began are removed. `progress` gets frames written ÷
    // the estimated frame count, once per frame, on the movie's video queue (it may pass 1);
    // `completion` runs exactly once, on the main queue, with the final (never a degraded)
    // Live Photo that the photos framework makes from the movie and the JPEG.
    static void generate(std::optional<foundation::Url> imageUrl, foundation::Url videoUrl,
                         ProgressHandler progress, Completion completion);

    // Adds the pair to the photo library as one asset (the paired video, then the photo) in
    // one change; the completion gets the library's success flag on the library's queue.
    static void saveToLibrary(const LivePhotoResources& resources,
                              std::function<void(bool success)> completion);

    // The working folder: Caches/com.varnelo.LivePhoto, made whenever it is missing; absent
    // when Caches cannot be found. Its place is worked out once.
    [[nodiscard]] std::optional<foundation::Url> cacheDirectory();

    // Writes the still at `imageUrl` to `destination` as a JPEG carrying the identifier.
    // Returns the destination, or none when the still cannot be read or written.
    [[nodiscard]] std::optional<foundation::Url>
    writePairedImage(const std::string& assetIdentifier, const foundation::Url& imageUrl,
                     const foundation::Url& destination);

    // Writes the movie at `videoUrl` to `destination` with its pictures re-encoded (an odd
    // width or height loses its last column or row), its sound copied, the content identifier
    // and the still-image time. Returns after setting up; the completion gets the destination
    // once the movie is complete, or none, exactly once; with none, no file of it is left.
    void writePairedVideo(const std::string& assetIdentifier, const foundation::Url& videoUrl,
                          const foundation::Url& destination, ProgressHandler progress,
                          std::function<void(std::optional<foundation::Url>)> completion);

private:
    struct Conversion {
        std::optional<foundation::Url> imageUrl;
        foundation::Url videoUrl;
        ProgressHandler progress;
        Completion completion;
    };
    struct MovieSource;
    struct MovieCopy;

    LivePhoto() = default;
    void convert(Conversion conversion);
    void requestLivePhoto(const Completion& completion, const LivePhotoResources& resources);
    void finish(const Completion& completion, std::shared_ptr<const photos::LivePhoto> livePhoto,
                std::optional<LivePhotoResources> resources);
    [[nodiscard]] std::optional<foundation::Url> makeKeyPhoto(const foundation::Url& videoUrl);

    // The set-up of writePairedVideo, in its order. A step that returns false stops the set-up,
    // and abandon ends the movie without one.
    [[nodiscard]] static std::optional<MovieSource>
    openMovieSource(const foundation::Url& videoUrl);
    [[nodiscard]] bool createWriter(MovieCopy& copy);
    [[nodiscard]] bool addVideo(MovieCopy& copy, const MovieSource& source,
                                const foundation::Url& videoUrl);
    void addAudio(MovieCopy& copy, const MovieSource& source, const foundation::Url& videoUrl);
    [[nodiscard]] static bool startWithMetadata(MovieCopy& copy, const std::string& assetIdentifier,
                                                const MovieSource& source,
                                                const foundation::Url& videoUrl);
    static void abandon(MovieCopy& copy);
    static void startCopyingVideo(const std::shared_ptr<MovieCopy>& copy);
    static void startCopyingAudio(const std::shared_ptr<MovieCopy>& copy);

    static void copyVideo(const std::shared_ptr<MovieCopy>& copy);
    static void copyAudio(const std::shared_ptr<MovieCopy>& copy);
    static void markFinished(const std::shared_ptr<MovieCopy>& copy, bool video);

    std::once_flag cacheDirectoryOnce_;
    std::optional<foundation::Url> cacheDirectory_;

    // The conversion in progress; replaced by the next one, which starts only after this one's
    // completion has been handed to the main queue.
    std::shared_ptr<media::AssetReader> audioReader;
    std::shared_ptr<media::AssetReader> videoReader;
    std::shared_ptr<media::AssetWriter> assetWriter;

    // A conversion's turn ends once its completion is on its way; the next one then starts on
    // the queue.
    dispatch::Turns turns_{queue()};
};

} // namespace varnelo
