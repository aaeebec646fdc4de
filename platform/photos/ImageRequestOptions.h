#pragma once

namespace photos {

enum class ImageContentMode { aspectFit, aspectFill };

enum class ImageRequestOptionsDeliveryMode { opportunistic, highQualityFormat, fastFormat };

enum class ImageRequestOptionsResizeMode {
    // The image at its own size, whatever the target.
    none,
    // Scaled to the target by the content mode; `fast` and `exact` give the same result here.
    fast,
    exact,
};

enum class ImageRequestOptionsVersion { current, unadjusted, original };

struct ImageRequestOptions {
    // True: the handler runs on the calling thread before requestImage returns. False: the
    // image is made on a background queue and the handler runs on the main queue.
    bool synchronous = false;
    // Every mode delivers one full-quality image, never a degraded one first.
    ImageRequestOptionsDeliveryMode deliveryMode = ImageRequestOptionsDeliveryMode::opportunistic;
    ImageRequestOptionsResizeMode resizeMode = ImageRequestOptionsResizeMode::fast;
    // The library keeps every asset on this device and unedited, so these two change nothing.
    bool networkAccessAllowed = false;
    ImageRequestOptionsVersion version = ImageRequestOptionsVersion::current;
};

} // namespace photos
