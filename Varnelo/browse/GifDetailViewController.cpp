/*
 * Only make can supply the private key that the public constructor asks for.
 */
#include "Varnelo/browse/GifDetailViewController.h"

namespace varnelo {

std::shared_ptr<GifDetailViewController> GifDetailViewController::make() {
    return std::make_shared<GifDetailViewController>(Key{});
}

} // namespace varnelo
