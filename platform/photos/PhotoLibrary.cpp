/*
 * Holds the photo library's folder and serial queue, reads access from the environment and carries
 * out change blocks. Building the shared instance starts the first-use sweep of the folder.
 * performChanges queues applyChanges on the library's queue; applyChanges checks access, runs the
 * block inside a ChangeTransaction scope and imports the transaction's creation requests. The
 * completion is then called on that same queue.
 */
#include "photos/PhotoLibrary.h"

#include "foundation/Settings.h"
#include "photos/AssetImporter.h"
#include "photos/ChangeTransaction.h"
#include "photos/LibrarySweep.h"
#include "photos/PhotosError.h"

namespace photos {
namespace {

foundation::Status checkAccess(AuthorizationStatus status) {
    switch (status) {
    case AuthorizationStatus::authorized:
    case AuthorizationStatus::limited:
        return {};
    case AuthorizationStatus::restricted:
        return makeError(ErrorCode::accessRestricted, "access to the photo library is restricted");
    case AuthorizationStatus::denied:
    // An undecided status is refused the same way as a denial, with accessUserDenied.
    case AuthorizationStatus::notDetermined:
        break;
    }
    return makeError(ErrorCode::accessUserDenied, "the user denied access to the photo library");
}

// What the user allowed, read from the environment on every call.
AuthorizationStatus grantedAccess() {
    switch (foundation::Settings::photosAccess()) {
    case foundation::PhotosAccess::authorized:
        return AuthorizationStatus::authorized;
    case foundation::PhotosAccess::denied:
        return AuthorizationStatus::denied;
    case foundation::PhotosAccess::restricted:
        return AuthorizationStatus::restricted;
    case foundation::PhotosAccess::limited:
        return AuthorizationStatus::limited;
    }
    // Reached only for a value outside the four listed cases, which is then treated as denied.
    return AuthorizationStatus::denied;
}

} // namespace

PhotoLibrary::PhotoLibrary(std::filesystem::path folder)
    : folder_(std::move(folder)), queue_(dispatch::Queue::makeSerial("photos.library")) {
    sweepLibraryOnFirstUse(folder_);
}

PhotoLibrary& PhotoLibrary::shared() {
    static PhotoLibrary library(foundation::Settings::photoLibraryPath());
    return library;
}

AuthorizationStatus PhotoLibrary::authorizationStatus() {
    // Forms that name no access level were written before limited access existed: the
    // platform answers them "authorised" for a limited grant, which does allow adding assets.
    const AuthorizationStatus granted = grantedAccess();
    // Only this public answer folds limited into authorized. applyChanges reads grantedAccess
    // directly, and checkAccess lets limited through.
    return granted == AuthorizationStatus::limited ? AuthorizationStatus::authorized : granted;
}

void PhotoLibrary::requestAuthorization(AuthorizationHandler handler) {
    shared().queue().async([handler = std::move(handler)] {
        if (handler)
            handler(authorizationStatus());
    });
}

void PhotoLibrary::performChanges(ChangeBlock changes, ChangeCompletion completion) {
    // Capturing this depends on the library outliving the queued work; shared() keeps its instance
    // for the whole process.
    queue_->async([this, changes = std::move(changes), completion = std::move(completion)] {
        const foundation::Status status = applyChanges(changes);
        if (!completion)
            return;
        if (status)
            completion(true, std::nullopt);
        else
            completion(false, status.error());
    });
}

foundation::Status PhotoLibrary::applyChanges(const ChangeBlock& changes) const {
    if (auto access = checkAccess(grantedAccess()); !access)
        return access;
    ChangeTransaction transaction;
    // A null block skips the scope, but importAssets is still called with the transaction's
    // creation requests.
    if (changes) {
        ChangeTransaction::Scope scope(transaction);
        changes();
    }
    return importAssets(folder_, transaction.creationRequests());
}

} // namespace photos
