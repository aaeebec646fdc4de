#include "media/VideoTrackCheck.h"

#include "media/MediaError.h"
#include "media/internal/MediaInput.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace media {

foundation::Status checkHasVideoTrack(const std::filesystem::path& file) {
    // A local file needs no resource loader, and the check runs to its end.
    auto input =
        detail::MediaInput::open(foundation::Url::fileUrl(file), AssetResourceLoader::make(),
                                 std::make_shared<const std::atomic<bool>>(false));
    if (!input)
        return input.error();
    const auto tracks = (*input)->tracks();
    const bool hasVideo = std::any_of(tracks.begin(), tracks.end(), [](const AssetTrack& track) {
        return track.mediaType == MediaType::video;
    });
    if (!hasVideo)
        return mediaError("the media has no video track");
    return {};
}

} // namespace media
