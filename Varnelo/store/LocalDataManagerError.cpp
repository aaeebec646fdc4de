#include "Varnelo/store/LocalDataManagerError.h"

namespace varnelo {

// wrongQueue is the only case.
foundation::Error makeError(LocalDataManagerError error) {
    return {localDataManagerErrorDomain, static_cast<int>(error),
            "the favourites database is used only from the main queue"};
}

} // namespace varnelo
