#pragma once

#include "dispatch/Queue.h"
#include "foundation/Error.h"
#include "photos/AuthorizationStatus.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace photos {

// The user's photo library: a folder (VARNELO_PHOTO_LIBRARY, read once when the shared
// library is first used) holding one folder per asset with its resource files, and an SQLite
// index of the assets. Several processes may change and read the same library in turn. When
// the shared library is first used, what killed processes left in its folder is cleared away
// in the background (see LibrarySweep.h).
//
// Changes are made in a change block: the block runs on the library's own serial queue, the
// requests it makes (AssetChangeRequest, AssetCreationRequest) are then carried out together,
// all or none, and the completion runs on the same queue. Access follows VARNELO_PHOTOS_ACCESS.
class PhotoLibrary {
public:
    using AuthorizationHandler = std::function<void(AuthorizationStatus)>;
    using ChangeBlock = std::function<void()>;
    // `error` is set exactly when `success` is false.
    using ChangeCompletion =
        std::function<void(bool success, std::optional<foundation::Error> error)>;

    static PhotoLibrary& shared();

    // What the user allowed, read from the environment on every call. These are the forms
    // without an access level: limited access is answered as authorized, as the platform
    // answers them; changes and fetches are allowed under either.
    [[nodiscard]] static AuthorizationStatus authorizationStatus();
    // Answers with authorizationStatus() on the library's queue; returns at once.
    static void requestAuthorization(AuthorizationHandler handler);

    // Returns at once. Without access the block does not run, and the completion reports
    // accessUserDenied or accessRestricted; otherwise it reports what carrying out the block's
    // requests gave. Either may be empty.
    void performChanges(ChangeBlock changes, ChangeCompletion completion);

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    [[nodiscard]] dispatch::Queue& queue() const { return *queue_; }

private:
    explicit PhotoLibrary(std::filesystem::path folder);
    [[nodiscard]] foundation::Status applyChanges(const ChangeBlock& changes) const;

    std::filesystem::path folder_;
    std::shared_ptr<dispatch::Queue> queue_;
};

} // namespace photos
