/*
 * Builds the default store configuration; only its file path, in the sandbox's Documents folder,
 * differs from the field defaults.
 */
#include "persistence/Configuration.h"

#include "foundation/Sandbox.h"

namespace persistence {

Configuration Configuration::defaultConfiguration() {
    Configuration configuration;
    configuration.fileURL = foundation::Sandbox::documentsDirectory() / "default.realm";
    return configuration;
}

} // namespace persistence
