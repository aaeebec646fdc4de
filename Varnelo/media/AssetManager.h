#pragma once

#include "foundation/Url.h"
#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "photos/Asset.h"
#include "photos/ImageRequestOptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnelo {

// Fetches the picture of a photo-library asset, with the address of the asset's file. Keeps no
// state between requests; any number may run at once. Asks for no authorisation and reports no
// errors: a request that finds nothing never calls its completion. A request holds its manager
// weakly, so a subclass is made with std::make_shared.
class AssetManager : public std::enable_shared_from_this<AssetManager> {
public:
    using Completion =
        std::function<void(std::shared_ptr<const graphics::Image> image, foundation::Url url)>;

    // Made on first use, from any thread, and kept for the life of the process.
    static AssetManager& shared();
    virtual ~AssetManager() = default;

    [[nodiscard]] virtual bool isAutorized() const { return isAutorized_; }
    virtual void setIsAutorized(bool isAutorized) { isAutorized_ = isAutorized; }

    // Looks the identifiers up on the calling thread and returns; then, on the global
    // background-quality queue, takes the first asset found (in the library's order), asks the
    // image manager for its picture at the target size (aspect fit) and calls the completion
    // there, at most once and only with an image and the file it was read from.
    virtual void fetchImage(const std::vector<std::string>& localIdentifiers,
                            graphics::Size targetSize, Completion completion);

protected:
    AssetManager() = default;

private:
    // Asks synchronously, so the completion runs on this thread before it returns, or never.
    void requestImage(const photos::Asset& asset,
                      photos::ImageRequestOptionsDeliveryMode deliveryMode,
                      graphics::Size targetSize, const Completion& completion);

    bool isAutorized_ = false;
};

} // namespace varnelo
