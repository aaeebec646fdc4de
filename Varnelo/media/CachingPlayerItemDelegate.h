#pragma once

#include "foundation/Error.h"

#include <cstdint>
#include <vector>

namespace varnelo {

class CachingPlayerItem;

// What the owner of a caching player item hears. Every operation is optional: the defaults do
// nothing. The download events run on the item's URL session queue, the others on the main
// queue.
class CachingPlayerItemDelegate {
public:
    virtual ~CachingPlayerItemDelegate() = default;

    // The download ended without error; `data` is the whole file.
    virtual void playerItemDidFinishDownloadingData(CachingPlayerItem& /*playerItem*/,
                                                    const std::vector<uint8_t>& /*data*/) {}
    // After each chunk; `bytesExpected` is negative when the server did not say.
    virtual void playerItemDidDownloadBytesSoFar(CachingPlayerItem& /*playerItem*/,
                                                 int64_t /*bytesDownloaded*/,
                                                 int64_t /*bytesExpected*/) {}
    // Each time the item's status changes, whatever the new status is.
    virtual void playerItemReadyToPlay(CachingPlayerItem& /*playerItem*/) {}
    virtual void playerItemPlaybackStalled(CachingPlayerItem& /*playerItem*/) {}
    // The download failed: a transport error or an answer whose status is not 2xx.
    virtual void playerItemDownloadingFailedWith(CachingPlayerItem& /*playerItem*/,
                                                 const foundation::Error& /*error*/) {}
};

} // namespace varnelo
