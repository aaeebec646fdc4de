/*
 * Maps a remote media address to a file in the Caches folder and fills that file on demand.
 * fileUrl builds the name from the escaped prefix, or a SHA-256 of the address, followed by the
 * escaped last path component. loadFile answers hits on the calling thread and sends misses to a
 * global queue. There downloadFile, through storeMedia, reads the body, checks it for video and
 * writes it atomically, then answers on the main queue. The only shared state is the folder
 * address, found once behind a once_flag.
 */
#include "Varnelo/media/CacheManager.h"

#include "Varnelo/media/MediaRead.h"
#include "Varnelo/media/SafeFileName.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/FileIO.h"
#include "foundation/Sandbox.h"
#include "media/VideoTrackCheck.h"

#include <cstdio>
#include <filesystem>
#include <openssl/sha.h>

namespace varnelo {
namespace {

// Each of the 32 digest bytes becomes two lowercase hex digits, giving 64 characters; for example,
// byte 0x0a gives "0a". pair holds the two digits plus snprintf's terminating NUL.
std::string sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::string hex;
    for (const unsigned char byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// The result is captured by value, so the main queue runs the completion with its own copy after
// this function has returned.
void finishOnMain(CacheManager::Completion completion, Result<foundation::Url> result) {
    dispatch::Queue::main().async(
        [completion = std::move(completion), result = std::move(result)] { completion(result); });
}

// Nothing reaches the destination unless the whole body arrived and the player would find a
// video in it: a file once kept is a hit for ever, so an error page kept as a movie would never
// play.
foundation::Status storeMedia(const std::string& remoteUrl,
                              const std::filesystem::path& destination) {
    const auto contents = readMedia(remoteUrl);
    // A failed read, for any of the reasons listed in the header, reaches the caller as its error
    // status, and no file is touched.
    if (!contents)
        return contents.error();
    // The video check is handed to writeAtomically instead of being run afterwards, so a body that
    // fails it never appears under the destination name.
    return foundation::writeAtomically(destination, *contents, media::checkHasVideoTrack);
}

} // namespace

CacheManager& CacheManager::shared() {
    // Never destroyed: downloads still running on the global queues at exit may use it.
    static auto* manager = new CacheManager;
    return *manager;
}

const foundation::Url& CacheManager::mainDirectoryUrl() {
    // call_once makes concurrent first readers see a single assignment. The optional is never
    // reassigned after that, so the returned reference stays valid.
    std::call_once(mainDirectoryFound_, [this] {
        mainDirectoryUrl_ = foundation::Url::fileUrl(foundation::Sandbox::cachesDirectory());
    });
    return *mainDirectoryUrl_;
}

std::optional<foundation::Url> CacheManager::fileUrl(const std::string& prefix,
                                                     const std::string& remoteUrl) {
    const auto remote = foundation::Url::parse(remoteUrl);
    // Unparseable addresses and schemes other than http and https, such as ftp, are not cached.
    if (!remote || !remote->isHttpOrHttps())
        return std::nullopt;
    const std::string lastComponent = remote->lastPathComponent();
    if (lastComponent.empty())
        return std::nullopt;

    const std::string name = (prefix.empty() ? sha256Hex(remoteUrl) : escapedForFileName(prefix)) +
                             escapedForFileName(lastComponent);
    const auto file = fileDirectlyIn(mainDirectoryUrl().path(), name);
    // fileDirectlyIn may refuse the name, and then the address is treated as not cacheable.
    if (!file)
        return std::nullopt;
    return foundation::Url::fileUrl(*file);
}

void CacheManager::loadFile(const std::string& prefix, const std::string& remoteUrl,
                            Completion completion) {
    auto file = fileUrl(prefix, remoteUrl);
    if (!file) {
        // This failure is answered synchronously on the calling thread, not on the main queue.
        completion(Result<foundation::Url>::failure(downloadFailure));
        return;
    }
    // Presence alone counts as a hit, with no size or age check. Because writes are atomic, a file
    // that exists is complete.
    if (foundation::fileExists(file->path())) {
        completion(Result<foundation::Url>::success(*file));
        return;
    }
    dispatch::Queue::global(dispatch::QualityOfService::defaultQuality)
        .async([remoteUrl, file = *std::move(file), completion = std::move(completion)]() mutable {
            downloadFile(remoteUrl, file, std::move(completion));
        });
}

void CacheManager::downloadFile(const std::string& remoteUrl, const foundation::Url& destination,
                                Completion completion) {
    if (auto stored = storeMedia(remoteUrl, destination.path()); !stored) {
        // Only the printed message carries the specific reason; the completion always gets the
        // generic downloadFailure text.
        foundation::Console::print(stored.error().localizedDescription());
        finishOnMain(std::move(completion), Result<foundation::Url>::failure(downloadFailure));
        return;
    }
    finishOnMain(std::move(completion), Result<foundation::Url>::success(destination));
}

} // namespace varnelo
