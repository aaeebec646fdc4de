/*
 * Supplies only make(), the single way to build one, since Key is private.
 */
#include "Varnelo/shell/TabbarViewController.h"

namespace varnelo {

std::shared_ptr<TabbarViewController> TabbarViewController::make() {
    return std::make_shared<TabbarViewController>(Key{});
}

} // namespace varnelo
