/*
 * Makes creation requests and registers each with the change transaction current on this thread,
 * so they are carried out together when the block returns. A request collects resources in the
 * order they are added.
 */
#include "photos/AssetCreationRequest.h"

#include "photos/ChangeTransaction.h"

#include <cassert>

namespace photos {

std::shared_ptr<AssetCreationRequest> AssetCreationRequest::forAsset() {
    auto* transaction = ChangeTransaction::current();
    assert(transaction && "asset requests can only be made inside a change block");
    auto request = std::make_shared<AssetCreationRequest>(Key{});
    // With asserts off and no transaction, the request is still returned but joins nothing.
    if (transaction)
        transaction->add(request);
    return request;
}

void AssetCreationRequest::addResource(AssetResourceType type, std::string data) {
    // The bytes are moved in; the URL overload below keeps a copy of the address.
    resources_.push_back({type, std::move(data)});
}

void AssetCreationRequest::addResource(AssetResourceType type, const foundation::Url& fileUrl) {
    resources_.push_back({type, fileUrl});
}

} // namespace photos
