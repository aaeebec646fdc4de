/*
 * Gives UploadGifViewController its only factory, which builds it under a shared_ptr.
 */
#include "Varnelo/browse/UploadGifViewController.h"

namespace varnelo {

std::shared_ptr<UploadGifViewController> UploadGifViewController::make() {
    return std::make_shared<UploadGifViewController>(Key{});
}

} // namespace varnelo
