#pragma once

#include "foundation/Url.h"
#include "photos/AssetChangeRequest.h"
#include "photos/AssetResource.h"

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace photos {

// A request to add an asset made of resources given one by one, inside a change block.
// The library accepts a photo alone, a video alone, or a photo with its paired video (a Live
// Photo: a JPEG whose maker note carries the asset identifier that is the movie's content
// identifier); any other mix fails the change (invalidResource), as does a photo that is not
// an image, a video that is not a movie (see AssetChangeRequest), or a pair whose identifiers
// are missing or differ.
class AssetCreationRequest : public AssetChangeRequest {
    struct Key {
        explicit Key() = default;
    };

public:
    // A resource as given: the bytes themselves, or the file to copy.
    struct Resource {
        AssetResourceType type;
        std::variant<std::string, foundation::Url> source;
    };

    static std::shared_ptr<AssetCreationRequest> forAsset();
    explicit AssetCreationRequest(Key) {}

    // The bytes are kept as given.
    void addResource(AssetResourceType type, std::string data);
    // The file is copied when the change is carried out; it must be a local regular file.
    void addResource(AssetResourceType type, const foundation::Url& fileUrl);

    [[nodiscard]] const std::vector<Resource>& resources() const { return resources_; }

private:
    std::vector<Resource> resources_;
};

} // namespace photos
