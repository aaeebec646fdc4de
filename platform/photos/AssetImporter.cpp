/*
 * Carries out the creation requests of one change block against a library folder. importAssets
 * first checks each request's mix of resource types, then for each request creates the asset's
 * folder and stores every resource in it: bytes are written and files are copied, under names
 * built from the resource type. It then decodes or probes the stored files to fill in the asset's
 * media type and size and to match a Live Photo's pair. Finally it adds all assets to the
 * LibraryIndex in one call, and the folders created so far are tracked so that any failure removes
 * them.
 */
#include "photos/AssetImporter.h"

#include "foundation/FileIO.h"
#include "foundation/SystemError.h"
#include "imageio/ExifWriter.h"
#include "imageio/ImageDecoder.h"
#include "imageio/ImageFormat.h"
#include "photos/LibraryIndex.h"
#include "photos/MovieProbe.h"
#include "photos/PhotosError.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace photos {
namespace {

using Resource = AssetCreationRequest::Resource;

// The file name without its extension. Each type that checkMix allows maps to a different name, so
// the resources of one asset never share a file.
std::string baseName(AssetResourceType type) {
    switch (type) {
    case AssetResourceType::photo:
        return "Photo";
    case AssetResourceType::video:
        return "Video";
    case AssetResourceType::pairedVideo:
        return "PairedVideo";
    }
    return "Resource";
}

// A short alphanumeric extension taken from the original name, lower-cased; anything else is
// dropped, so the stored name is always ours.
std::string safeExtension(const std::string& extension) {
    // For example "HEIC" becomes "heic", while "jp g" (it has a space), "tar.gz" (it has a dot) or
    // a nine-character extension gives "".
    if (extension.empty() || extension.size() > 8 ||
        !std::all_of(extension.begin(), extension.end(),
                     [](unsigned char c) { return std::isalnum(c); }))
        return "";
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

std::string storedName(AssetResourceType type, const std::string& extension) {
    const std::string safe = safeExtension(extension);
    // A photo with extension "JPG" is stored as "Photo.jpg"; with no usable extension it is stored
    // as plain "Photo".
    return safe.empty() ? baseName(type) : baseName(type) + "." + safe;
}

// Counts each type across the request. For example, one photo plus one video gives neither valid
// shape and fails with "got 1 photos, 1 videos and 0 paired videos".
foundation::Status checkMix(const std::vector<Resource>& resources) {
    const auto count = [&](AssetResourceType type) {
        return std::count_if(resources.begin(), resources.end(),
                             [type](const Resource& resource) { return resource.type == type; });
    };
    const auto photos = count(AssetResourceType::photo);
    const auto videos = count(AssetResourceType::video);
    const auto pairedVideos = count(AssetResourceType::pairedVideo);
    // A photo allows zero or one paired video, while a video allows no photo and no pair.
    const bool photo = photos == 1 && videos == 0 && pairedVideos <= 1;
    const bool video = videos == 1 && photos == 0 && pairedVideos == 0;
    if (photo || video)
        return {};
    return makeError(ErrorCode::invalidResource,
                     "an asset is one photo, one video, or a photo with its paired video; got " +
                         std::to_string(photos) + " photos, " + std::to_string(videos) +
                         " videos and " + std::to_string(pairedVideos) + " paired videos");
}

// The extension comes from the format sniffed from the bytes, so bytes that are not a known image
// get a name without one. The original filename is the stored name, since bytes carry no name of
// their own.
foundation::Expected<AssetResource> storeData(const std::filesystem::path& folder,
                                              AssetResourceType type, const std::string& data) {
    const auto format = imageio::imageFormat(data);
    const std::string name =
        storedName(type, format ? std::string(imageio::preferredFilenameExtension(*format)) : "");
    if (auto status = foundation::writeAtomically(folder / name, data); !status)
        return status.error();
    return AssetResource{type, name, "", folder / name};
}

foundation::Expected<AssetResource> storeFile(const std::filesystem::path& folder,
                                              AssetResourceType type,
                                              const foundation::Url& fileUrl) {
    // Only file URLs are accepted (invalidResource). A path that is absent or not a regular file,
    // such as a directory, gives missingResource. The error_code overloads report these failures
    // instead of throwing.
    if (!fileUrl.isFileUrl())
        return makeError(ErrorCode::invalidResource,
                         "only local files can be added: " + fileUrl.absoluteString());
    const std::filesystem::path source = fileUrl.path();
    std::error_code error;
    if (!std::filesystem::is_regular_file(source, error))
        return makeError(ErrorCode::missingResource, "no file at " + source.string());
    const std::string extension = fileUrl.pathExtension();
    // A paired video from "/tmp/IMG_1.MOV" is stored as "PairedVideo.mov", and "IMG_1.MOV" is kept
    // as its original filename.
    const auto destination = folder / storedName(type, extension);
    // With default options copy_file fails when the destination already exists.
    if (!std::filesystem::copy_file(source, destination, error))
        return makeError(ErrorCode::missingResource,
                         "cannot copy " + source.string() + ": " + error.message());
    return AssetResource{type, fileUrl.lastPathComponent(), "", destination};
}

foundation::Expected<AssetResource> store(const std::filesystem::path& folder,
                                          const Resource& resource) {
    if (const auto* data = std::get_if<std::string>(&resource.source))
        return storeData(folder, resource.type, *data);
    return storeFile(folder, resource.type, std::get<foundation::Url>(resource.source));
}

// A Live Photo's still and movie belong together only when the JPEG's maker note and the
// movie's metadata carry one asset identifier.
foundation::Status checkPairing(const std::filesystem::path& photo,
                                const std::string& movieContentIdentifier) {
    // The whole photo file is read so that its maker note can give the asset identifier; the
    // comparison below is an exact string match.
    auto bytes = foundation::readFile(photo);
    if (!bytes)
        return makeError(ErrorCode::missingResource, bytes.error().description);
    const auto photoIdentifier = imageio::assetIdentifier(*bytes);
    if (!photoIdentifier)
        return makeError(ErrorCode::invalidResource,
                         "the photo of a Live Photo carries no asset identifier");
    if (*photoIdentifier != movieContentIdentifier)
        return makeError(ErrorCode::invalidResource,
                         "the paired video's content identifier \"" + movieContentIdentifier +
                             "\" is not the photo's asset identifier \"" + *photoIdentifier + "\"");
    return {};
}

// Sets the asset's media type and size from its primary resource, checking every resource's
// content on the way.
foundation::Status describe(Asset& asset) {
    // The photo is remembered and the pair is checked after the loop, so the order of resources
    // does not matter. The pointer stays valid because asset.resources is not changed here.
    const AssetResource* photo = nullptr;
    std::optional<std::string> pairedContentIdentifier;
    for (const auto& resource : asset.resources) {
        if (resource.type == AssetResourceType::photo) {
            auto image = imageio::decodeImageFile(resource.file);
            if (!image)
                return makeError(ErrorCode::invalidResource,
                                 "the photo is not an image: " + image.error().description);
            asset.mediaType = MediaType::image;
            asset.pixelWidth = (*image)->pixelWidth();
            asset.pixelHeight = (*image)->pixelHeight();
            photo = &resource;
            continue;
        }
        // Every resource that is not a photo is probed as a movie, and a probe failure is returned
        // unchanged.
        auto movie = probeMovie(resource.file);
        if (!movie)
            return movie.error();
        if (resource.type == AssetResourceType::video) {
            asset.mediaType = MediaType::video;
            asset.pixelWidth = movie->pixelWidth;
            asset.pixelHeight = movie->pixelHeight;
        } else {
            // A paired video only contributes its identifier; the asset's size still comes from
            // the photo.
            pairedContentIdentifier = movie->contentIdentifier;
        }
    }
    // The pair is checked only when both parts are present; a photo alone passes.
    if (photo && pairedContentIdentifier)
        return checkPairing(photo->file, *pairedContentIdentifier);
    return {};
}

foundation::Expected<Asset> importAsset(const std::filesystem::path& folder,
                                        const AssetCreationRequest& request) {
    Asset asset;
    // Each stored resource is stamped with the placeholder's identifier. Resources keep the
    // request's order, which becomes their ordinal in the index.
    asset.localIdentifier = request.placeholderForCreatedAsset().localIdentifier;
    for (const auto& resource : request.resources()) {
        auto stored = store(folder, resource);
        // An early return leaves files already stored in the folder; importAssets removes the
        // folder.
        if (!stored)
            return stored.error();
        stored->assetLocalIdentifier = asset.localIdentifier;
        asset.resources.push_back(std::move(*stored));
    }
    if (auto status = describe(asset); !status)
        return status.error();
    return asset;
}

void removeFolders(const std::vector<std::filesystem::path>& folders) {
    // Errors are ignored so that removal is attempted for every folder.
    for (const auto& folder : folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace

std::filesystem::path assetsFolder(const std::filesystem::path& library) {
    return library / "Assets";
}

std::filesystem::path assetFolder(const std::filesystem::path& library,
                                  const std::string& localIdentifier) {
    // "X/L0/001" maps to <library>/Assets/X. An identifier with no '/' uses the whole string,
    // since find returns npos and substr takes the rest.
    return assetsFolder(library) / localIdentifier.substr(0, localIdentifier.find('/'));
}

foundation::Status
importAssets(const std::filesystem::path& library,
             const std::vector<std::shared_ptr<const AssetCreationRequest>>& requests) {
    // Nothing to do, so neither the filesystem nor the index is touched.
    if (requests.empty())
        return {};
    // Every request's mix is checked before any folder is created, so a bad mix leaves nothing to
    // clean up.
    for (const auto& request : requests)
        if (auto status = checkMix(request->resources()); !status)
            return status;

    std::vector<std::filesystem::path> folders;
    std::vector<Asset> assets;
    // folders is captured by reference, so fail also removes folders added after the lambda was
    // made.
    const auto fail = [&folders](foundation::Status status) {
        removeFolders(folders);
        return status;
    };
    for (const auto& request : requests) {
        const auto folder =
            assetFolder(library, request->placeholderForCreatedAsset().localIdentifier);
        std::error_code error;
        // create_directories returns false for a folder that already exists, which is reported as
        // EEXIST. That folder is not pushed, so fail never deletes a folder it did not create.
        if (!std::filesystem::create_directories(folder, error))
            return fail(foundation::systemError(error ? error.value() : EEXIST));
        // The folder is recorded before importAsset runs, so the partial files of a failed import
        // are removed with it.
        folders.push_back(folder);
        auto asset = importAsset(folder, *request);
        if (!asset)
            return fail(asset.error());
        assets.push_back(std::move(*asset));
    }

    // The index is opened only after all files are stored. add runs in one transaction, so a
    // failure there leaves the index unchanged and the folders are removed.
    auto index = LibraryIndex::open(library);
    if (!index)
        return fail(index.error());
    if (auto status = index->add(assets); !status)
        return fail(status);
    return {};
}

} // namespace photos
