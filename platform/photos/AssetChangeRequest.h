#pragma once

#include "foundation/Url.h"
#include "photos/ObjectPlaceholder.h"

#include <memory>
#include <string>

namespace photos {

class AssetCreationRequest;

// A request to add an asset, made inside a change block of PhotoLibrary::performChanges and
// carried out when the block returns. Every request of one block succeeds or none does.
// Making one outside a change block is a programming error.
class AssetChangeRequest {
public:
    virtual ~AssetChangeRequest() = default;

    // A photo from the bytes of a JPEG, PNG or GIF file, kept unchanged. The change fails
    // (invalidResource) unless they decode as an image.
    static std::shared_ptr<AssetChangeRequest> creationRequestForAsset(std::string imageData);
    // A video from a copy of the movie at the file address. The change fails unless it is a
    // local QuickTime or MPEG-4 movie with a picture that libavformat opens (missingResource
    // when there is no such file, invalidResource when it is not such a movie).
    static std::shared_ptr<AssetChangeRequest>
    creationRequestForAssetFromVideo(const foundation::Url& fileUrl);

    [[nodiscard]] const ObjectPlaceholder& placeholderForCreatedAsset() const {
        return placeholder_;
    }

protected:
    AssetChangeRequest();

private:
    ObjectPlaceholder placeholder_;
};

} // namespace photos
