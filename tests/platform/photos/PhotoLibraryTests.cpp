/*
 * Tests that PhotoLibrary adds assets through change blocks run by performChange. Photos come from
 * image bytes, videos are copied from movie files, and a photo with its paired video becomes one
 * asset. Resources that are not what they claim are refused with nothing written, and a change
 * with one bad request adds nothing at all. Further tests cover the queue that runs blocks and
 * completions, access controlled by an environment variable, authorization answers and the
 * library's folder layout. The helpers count asset folders and fetch single assets, so each
 * refusal can be checked as leaving both the index and the folders unchanged.
 */
#include "dispatch/MainLoop.h"
#include "photos/Asset.h"
#include "photos/AssetCreationRequest.h"
#include "photos/PhotoLibrary.h"
#include "photos/PhotosError.h"
#include "platform/imageio/MediaFixtures.h"
#include "platform/photos/LibraryFixtures.h"
#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>

using foundation::Url;
using photos::AssetChangeRequest;
using photos::AssetCreationRequest;
using photos::AssetResourceType;
using photos::AuthorizationStatus;
using photos::ErrorCode;
using photos::MediaType;
using photos::PhotoLibrary;
using testsupport::performChange;
using testsupport::readBytes;

namespace {

// Turns an ErrorCode into the int that errors carry, for direct comparison.
int code(ErrorCode value) {
    return static_cast<int>(value);
}

// Counts the entries in the library's Assets folder; a folder not made yet counts as 0, so
// before-and-after counts work before the first asset is added.
size_t assetFolderCount() {
    const auto folder = PhotoLibrary::shared().folder() / "Assets";
    if (!std::filesystem::exists(folder))
        return 0;
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

// Records a failure unless exactly one asset matches; on no match it returns a default Asset, so
// later checks fail instead of reading an empty vector.
photos::Asset fetchOne(const std::string& identifier) {
    auto assets = photos::Asset::fetchAssets({identifier});
    EXPECT_EQ(assets.size(), 1u) << identifier;
    return assets.empty() ? photos::Asset{} : assets.front();
}

// ffprobe prints codec name, width and height of each video stream as one CSV line; the tests
// compare that line as text.
std::string ffprobeVideo(const std::filesystem::path& file) {
    return testsupport::commandOutput("ffprobe -v error -select_streams v -show_entries "
                                      "stream=codec_name,width,height -of csv=p=0 '" +
                                      file.string() + "'");
}

// A media file of one format, its pixel size and the name the library stores it under.
struct MediaCase {
    const char* name;
    std::filesystem::path file;
    int width;
    int height;
    const char* storedName;
};

} // namespace

// Each format is added from its bytes and must come back as one image asset with one photo
// resource of the same size.
TEST(PhotoLibrary, AddsAPhotoFromImageDataOfEachFormat) {
    const MediaCase cases[] = {
        {"png", testsupport::pngPhoto(), 640, 480, "Photo.png"},
        {"gif", testsupport::gifAnimation(), 80, 60, "Photo.gif"},
        {"jpeg", testsupport::makeMedia("shot.jpg", "-f lavfi -i testsrc=size=120x90 -frames:v 1"),
         120, 90, "Photo.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readBytes(c.file);
        const std::string identifier = testsupport::addPhoto(bytes);
        ASSERT_FALSE(identifier.empty());
        // The check expects identifiers to end in "/L0/001".
        EXPECT_TRUE(identifier.ends_with("/L0/001")) << identifier;

        const auto asset = fetchOne(identifier);
        EXPECT_EQ(asset.localIdentifier, identifier);
        EXPECT_EQ(asset.mediaType, MediaType::image);
        EXPECT_EQ(asset.pixelWidth, c.width);
        EXPECT_EQ(asset.pixelHeight, c.height);
        ASSERT_EQ(asset.resources.size(), 1u);
        const auto& resource = asset.resources.front();
        EXPECT_EQ(resource.type, AssetResourceType::photo);
        EXPECT_EQ(resource.assetLocalIdentifier, identifier);
        EXPECT_EQ(resource.file.filename(), c.storedName);
        // The bytes are kept exactly as given: a GIF stays an animated GIF.
        EXPECT_EQ(readBytes(resource.file), bytes);
        // The index row for the asset is found by identifier, media type 1 (the value the index
        // holds for these image assets) and width.
        EXPECT_EQ(testsupport::countInIndex(
                      "localIdentifier = '" + identifier +
                      "' AND mediaType = 1 AND pixelWidth = " + std::to_string(c.width)),
                  1);
    }
}

// Videos are added from a file URL and must come back as one video asset with one video resource
// under Video.<extension>.
TEST(PhotoLibrary, AddsAVideoFromAMovieFile) {
    const MediaCase cases[] = {
        {"mp4", testsupport::mp4Movie(), 64, 48, "Video.mp4"},
        {"mov", testsupport::movMovie(), 96, 64, "Video.mov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string identifier = testsupport::addVideo(c.file);
        ASSERT_FALSE(identifier.empty());

        const auto asset = fetchOne(identifier);
        EXPECT_EQ(asset.mediaType, MediaType::video);
        EXPECT_EQ(asset.pixelWidth, c.width);
        EXPECT_EQ(asset.pixelHeight, c.height);
        ASSERT_EQ(asset.resources.size(), 1u);
        const auto& resource = asset.resources.front();
        EXPECT_EQ(resource.type, AssetResourceType::video);
        // The resource keeps the caller's file name, while the stored file is named
        // Video.<extension>.
        EXPECT_EQ(resource.originalFilename, c.file.filename());
        EXPECT_EQ(resource.file.filename(), c.storedName);
        // A copy: the caller's file stays where it was, and the library's is the same movie.
        EXPECT_TRUE(std::filesystem::exists(c.file));
        EXPECT_NE(resource.file, c.file);
        EXPECT_EQ(readBytes(resource.file), readBytes(c.file));
        // ffprobe ends its line with a newline, and both fixture movies are expected to be H.264.
        EXPECT_EQ(ffprobeVideo(resource.file),
                  "h264," + std::to_string(c.width) + "," + std::to_string(c.height) + "\n");
    }
}

// The still and movie share the identifier PAIR-1, so the two form one image asset with two
// resources.
TEST(PhotoLibrary, AddsAPhotoWithItsPairedVideoAsOneAsset) {
    const auto pair = testsupport::livePhotoFiles("key", "PAIR-1", "PAIR-1");
    struct Case {
        const char* name;
        bool photoAsBytes;
        const char* originalFilename;
    };
    // Given as a file, the photo keeps that file's name as originalFilename; given as bytes it has
    // no name of its own, and the check expects "Photo.jpg".
    for (const Case& c : {Case{"photo from its file", false, "key.jpg"},
                          Case{"photo from its bytes", true, "Photo.jpg"}}) {
        SCOPED_TRACE(c.name);
        std::string identifier;
        const auto outcome = performChange([&] {
            auto request = AssetCreationRequest::forAsset();
            // The paired video is added before the photo, and the checks below expect it as
            // resources[0].
            request->addResource(AssetResourceType::pairedVideo, Url::fileUrl(pair.movie));
            if (c.photoAsBytes)
                request->addResource(AssetResourceType::photo, readBytes(pair.still));
            else
                request->addResource(AssetResourceType::photo, Url::fileUrl(pair.still));
            // The placeholder's identifier is read inside the block and used after performChange
            // returns, to fetch the created asset.
            identifier = request->placeholderForCreatedAsset().localIdentifier;
        });
        ASSERT_TRUE(outcome.success) << outcome.error->description;

        const auto asset = fetchOne(identifier);
        EXPECT_EQ(asset.mediaType, MediaType::image);
        // The asset takes its size from the still, 320x240.
        EXPECT_EQ(asset.pixelWidth, 320);
        EXPECT_EQ(asset.pixelHeight, 240);
        ASSERT_EQ(asset.resources.size(), 2u);
        EXPECT_EQ(asset.resources[0].type, AssetResourceType::pairedVideo);
        EXPECT_EQ(asset.resources[0].file.filename(), "PairedVideo.mov");
        EXPECT_EQ(asset.resources[1].type, AssetResourceType::photo);
        EXPECT_EQ(asset.resources[1].file.filename(), "Photo.jpg");
        EXPECT_EQ(asset.resources[1].originalFilename, c.originalFilename);
        // Both resources of one asset are stored in the same folder.
        EXPECT_EQ(asset.resources[0].file.parent_path(), asset.resources[1].file.parent_path());
        EXPECT_EQ(readBytes(asset.resources[0].file), readBytes(pair.movie));
        EXPECT_EQ(readBytes(asset.resources[1].file), readBytes(pair.still));
    }
}

// Each case must be refused with invalidResource, and none may leave an index row or an asset
// folder behind.
TEST(PhotoLibrary, RefusesAPhotoAndPairedVideoThatDoNotShareAnIdentifier) {
    const auto pair = testsupport::livePhotoFiles("paired", "PAIR-2", "PAIR-2");
    // PAIR-3 on one file and PAIR-4 on the other: both carry an identifier, but the two do not
    // match.
    const auto mismatched = testsupport::livePhotoFiles("mismatched", "PAIR-3", "PAIR-4");
    const auto plainStill =
        testsupport::makeMedia("plain.jpg", "-f lavfi -i testsrc=size=96x64 -frames:v 1");
    struct Case {
        const char* name;
        std::filesystem::path photo;
        std::filesystem::path movie;
    };
    const Case cases[] = {
        {"identifiers differ", mismatched.still, mismatched.movie},
        {"photo without an identifier", plainStill, pair.movie},
        {"movie without an identifier", pair.still, testsupport::movMovie()},
        {"png photo", testsupport::pngPhoto(), pair.movie},
    };
    // Counted once before all the cases, so any refusal that writes something shows up in the
    // final comparison.
    const int assetsBefore = testsupport::countInIndex();
    const size_t foldersBefore = assetFolderCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = performChange([&] {
            auto request = AssetCreationRequest::forAsset();
            request->addResource(AssetResourceType::pairedVideo, Url::fileUrl(c.movie));
            request->addResource(AssetResourceType::photo, Url::fileUrl(c.photo));
        });
        EXPECT_FALSE(outcome.success);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, code(ErrorCode::invalidResource))
            << outcome.error->description;
    }
    EXPECT_EQ(testsupport::countInIndex(), assetsBefore);
    EXPECT_EQ(assetFolderCount(), foldersBefore);
}

// Three creation requests in one block, each giving its placeholder identifier; all three must be
// fetchable once the change succeeds.
TEST(PhotoLibrary, AddsEveryRequestOfOneChange) {
    std::vector<std::string> identifiers;
    const auto outcome = performChange([&] {
        for (const auto& request :
             {AssetChangeRequest::creationRequestForAsset(readBytes(testsupport::pngPhoto())),
              AssetChangeRequest::creationRequestForAssetFromVideo(
                  Url::fileUrl(testsupport::mp4Movie())),
              AssetChangeRequest::creationRequestForAsset(readBytes(testsupport::gifAnimation()))})
            identifiers.push_back(request->placeholderForCreatedAsset().localIdentifier);
    });
    ASSERT_TRUE(outcome.success);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(photos::Asset::fetchAssets(identifiers).size(), 3u);
}

// Each case is a block that makes one bad request. Missing files and folders are missingResource,
// and everything else, including a remote URL, is invalidResource.
TEST(PhotoLibrary, RefusesResourcesThatAreNotWhatTheyClaim) {
    const auto text = testsupport::sandbox() / "notes.txt";
    testsupport::writeBytes(text, "not a movie at all");
    const auto audio = testsupport::makeMedia("tone.m4a", "-f lavfi -i sine=duration=1 -c:a aac");
    const auto still =
        testsupport::makeMedia("still.jpg", "-f lavfi -i testsrc=size=32x32 -frames:v 1");
    const std::string png = readBytes(testsupport::pngPhoto());
    using Change = std::function<void()>;
    // video and photo build blocks that only create a request; the refusal is read from
    // performChange's outcome, not from the call itself.
    const auto video = [](const Url& url) {
        return [url] { AssetChangeRequest::creationRequestForAssetFromVideo(url); };
    };
    // The bytes are captured by value, so each block owns its data when it runs later on the
    // library queue.
    const auto photo = [](std::string bytes) {
        return [bytes] { AssetChangeRequest::creationRequestForAsset(bytes); };
    };
    struct Case {
        const char* name;
        Change change;
        ErrorCode code;
    };
    const Case cases[] = {
        {"text as a photo", photo("hello"), ErrorCode::invalidResource},
        {"empty photo", photo(""), ErrorCode::invalidResource},
        {"png cut short", photo(png.substr(0, 40)), ErrorCode::invalidResource},
        {"a movie's bytes as a photo", photo(readBytes(testsupport::mp4Movie())),
         ErrorCode::invalidResource},
        {"text file as a video", video(Url::fileUrl(text)), ErrorCode::invalidResource},
        {"gif as a video", video(Url::fileUrl(testsupport::gifAnimation())),
         ErrorCode::invalidResource},
        {"jpeg as a video", video(Url::fileUrl(still)), ErrorCode::invalidResource},
        {"sound without a picture", video(Url::fileUrl(audio)), ErrorCode::invalidResource},
        {"missing file", video(Url::fileUrl(testsupport::sandbox() / "gone.mp4")),
         ErrorCode::missingResource},
        {"a folder", video(Url::fileUrl(testsupport::sandbox())), ErrorCode::missingResource},
        {"remote address", video(*Url::parse("http://127.0.0.1:9/clip.mp4")),
         ErrorCode::invalidResource},
        {"photo without a picture",
         [] {
             AssetCreationRequest::forAsset()->addResource(AssetResourceType::pairedVideo,
                                                           Url::fileUrl(testsupport::movMovie()));
         },
         ErrorCode::invalidResource},
        {"two photos",
         [png] {
             auto request = AssetCreationRequest::forAsset();
             request->addResource(AssetResourceType::photo, png);
             request->addResource(AssetResourceType::photo, png);
         },
         ErrorCode::invalidResource},
        {"video with a paired video",
         [] {
             auto request = AssetCreationRequest::forAsset();
             request->addResource(AssetResourceType::video, Url::fileUrl(testsupport::mp4Movie()));
             request->addResource(AssetResourceType::pairedVideo,
                                  Url::fileUrl(testsupport::movMovie()));
         },
         ErrorCode::invalidResource},
        {"no resource", [] { AssetCreationRequest::forAsset(); }, ErrorCode::invalidResource},
        {"paired video that is a still",
         [png, still] {
             auto request = AssetCreationRequest::forAsset();
             request->addResource(AssetResourceType::photo, png);
             request->addResource(AssetResourceType::pairedVideo, Url::fileUrl(still));
         },
         ErrorCode::invalidResource},
    };
    const int assetsBefore = testsupport::countInIndex();
    const size_t foldersBefore = assetFolderCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = performChange(c.change);
        EXPECT_FALSE(outcome.success);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain, photos::errorDomain);
        EXPECT_EQ(outcome.error->code, code(c.code)) << outcome.error->description;
        // Refusals, too, complete on the library queue.
        EXPECT_TRUE(outcome.onLibraryQueue);
    }
    EXPECT_EQ(testsupport::countInIndex(), assetsBefore);
    EXPECT_EQ(assetFolderCount(), foldersBefore);
}

// The PNG request is valid on its own, but the garbage request in the same block makes the whole
// change fail.
TEST(PhotoLibrary, AddsNothingOfAChangeWithOneBadRequest) {
    const int assetsBefore = testsupport::countInIndex();
    const size_t foldersBefore = assetFolderCount();
    std::string goodIdentifier;
    const auto outcome = performChange([&] {
        goodIdentifier =
            AssetChangeRequest::creationRequestForAsset(readBytes(testsupport::pngPhoto()))
                ->placeholderForCreatedAsset()
                .localIdentifier;
        AssetChangeRequest::creationRequestForAsset("garbage");
    });
    EXPECT_FALSE(outcome.success);
    // The good request's placeholder identifier must not match any asset after the change fails.
    EXPECT_TRUE(photos::Asset::fetchAssets({goodIdentifier}).empty());
    EXPECT_EQ(testsupport::countInIndex(), assetsBefore);
    EXPECT_EQ(assetFolderCount(), foldersBefore);
}

// Both the change block and its completion run on the library's queue, never on the main thread.
TEST(PhotoLibrary, RunsTheBlockAndTheCompletionOnItsOwnQueue) {
    // Atomic because the block runs on another thread; each flag starts at the opposite of the
    // expected value, so a block that never ran fails both checks.
    std::atomic<bool> blockOnLibraryQueue{false};
    std::atomic<bool> blockOnMainThread{true};
    const auto outcome = performChange([&] {
        blockOnLibraryQueue = PhotoLibrary::shared().queue().isCurrent();
        blockOnMainThread = dispatch::isMainThread();
    });
    EXPECT_TRUE(outcome.success);
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(blockOnLibraryQueue);
    EXPECT_FALSE(blockOnMainThread);
    EXPECT_TRUE(outcome.onLibraryQueue);
    EXPECT_FALSE(outcome.onMainThread);
}

TEST(PhotoLibrary, RefusesChangesWithoutAccess) {
    struct Case {
        const char* access;
        bool allowed;
        ErrorCode code;
    };
    // Denied and restricted access refuse with their own error codes; limited and authorized
    // access both let the change run.
    const Case cases[] = {
        {"denied", false, ErrorCode::accessUserDenied},
        {"restricted", false, ErrorCode::accessRestricted},
        {"limited", true, {}},
        {"authorized", true, {}},
    };
    const std::string png = readBytes(testsupport::pngPhoto());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        // Sets the access level for this case only; ScopedEnv ends with the case.
        testsupport::ScopedEnv access("VARNELO_PHOTOS_ACCESS", c.access);
        const int assetsBefore = testsupport::countInIndex();
        std::atomic<bool> blockRan{false};
        const auto outcome = performChange([&] {
            blockRan = true;
            AssetChangeRequest::creationRequestForAsset(png);
        });
        EXPECT_EQ(outcome.success, c.allowed);
        // Without access the block is never run, not just refused afterwards.
        EXPECT_EQ(blockRan, c.allowed);
        EXPECT_TRUE(outcome.onLibraryQueue);
        // With access exactly one asset is added; without access none is.
        EXPECT_EQ(testsupport::countInIndex(), assetsBefore + (c.allowed ? 1 : 0));
        if (!c.allowed) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->code, code(c.code));
        }
    }
}

// authorizationStatus answers at once; requestAuthorization answers through a callback on the
// library queue, and the main loop is run until it comes.
TEST(PhotoLibrary, AnswersAuthorizationOnItsQueue) {
    struct Case {
        const char* access;
        AuthorizationStatus status;
    };
    const Case cases[] = {
        {"authorized", AuthorizationStatus::authorized},
        {"denied", AuthorizationStatus::denied},
        {"restricted", AuthorizationStatus::restricted},
        // The forms without an access level answer a limited grant as authorised.
        {"limited", AuthorizationStatus::authorized},
        {"", AuthorizationStatus::authorized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.access);
        testsupport::ScopedEnv access("VARNELO_PHOTOS_ACCESS", c.access);
        EXPECT_EQ(PhotoLibrary::authorizationStatus(), c.status);
        std::atomic<bool> answered{false};
        std::atomic<bool> onLibraryQueue{false};
        // -1 matches no AuthorizationStatus, so a callback that never stores its answer fails the
        // comparison.
        std::atomic<int> status{-1};
        PhotoLibrary::requestAuthorization([&](AuthorizationStatus answer) {
            onLibraryQueue = PhotoLibrary::shared().queue().isCurrent();
            status = static_cast<int>(answer);
            answered = true;
        });
        ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return answered.load(); }, 30));
        EXPECT_EQ(status, static_cast<int>(c.status));
        EXPECT_TRUE(onLibraryQueue);
    }
    // The raw value of authorized is expected to be 3.
    EXPECT_EQ(static_cast<int>(AuthorizationStatus::authorized), 3);
}

// The library folder is <sandbox>/PhotoLibrary, and an asset's files go under Assets/<part of its
// identifier before the first slash>; for "X/L0/001" that is Assets/X.
TEST(PhotoLibrary, KeepsItsAssetsInTheConfiguredFolder) {
    EXPECT_EQ(PhotoLibrary::shared().folder(), testsupport::sandbox() / "PhotoLibrary");
    const std::string identifier = testsupport::addPhoto(readBytes(testsupport::pngPhoto()));
    ASSERT_FALSE(identifier.empty());
    const auto asset = fetchOne(identifier);
    ASSERT_EQ(asset.resources.size(), 1u);
    EXPECT_EQ(asset.resources[0].file.parent_path(),
              testsupport::sandbox() / "PhotoLibrary" / "Assets" /
                  identifier.substr(0, identifier.find('/')));
    EXPECT_EQ(testsupport::commandOutput(
                  "sqlite3 '" + (PhotoLibrary::shared().folder() / "index.sqlite").string() +
                  "' 'PRAGMA integrity_check'"),
              "ok\n");
}
