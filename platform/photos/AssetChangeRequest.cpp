/*
 * Makes the public creation requests. Each factory obtains a request registered with the current
 * change block and attaches one resource to it, photo bytes or a video file address.
 */
#include "photos/AssetChangeRequest.h"

#include "foundation/Uuid.h"
#include "photos/AssetCreationRequest.h"

namespace photos {

AssetChangeRequest::AssetChangeRequest()
    : placeholder_{foundation::Uuid().uuidString() + "/L0/001"} {}

std::shared_ptr<AssetChangeRequest>
AssetChangeRequest::creationRequestForAsset(std::string imageData) {
    auto request = AssetCreationRequest::forAsset();
    request->addResource(AssetResourceType::photo, std::move(imageData));
    return request;
}

std::shared_ptr<AssetChangeRequest>
AssetChangeRequest::creationRequestForAssetFromVideo(const foundation::Url& fileUrl) {
    auto request = AssetCreationRequest::forAsset();
    request->addResource(AssetResourceType::video, fileUrl);
    return request;
}

} // namespace photos
