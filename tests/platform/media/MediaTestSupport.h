#pragma once

#include "foundation/Url.h"
#include "media/PlayerItem.h"
#include "media/VideoPicture.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mediatest {

// A 2-second 320×240 test pattern at 25 frames per second, made by ffmpeg in the sandbox.
// `extraArguments` go right before the output name (for example "-movflags +faststart").
std::filesystem::path makeTestPattern(const std::string& name,
                                      const std::string& extraArguments = {});
// Any ffmpeg command line; "{out}" is replaced by the sandbox path of `name`.
std::filesystem::path runFfmpeg(const std::string& name, const std::string& arguments);
// A file of plain text named like a video.
std::filesystem::path makeTextFile(const std::string& name);
std::vector<uint8_t> readFile(const std::filesystem::path& path);

foundation::Url fileUrl(const std::filesystem::path& path);

// Pumps the main queue until the predicate holds; false after testsupport::hangCeiling.
bool waitUntil(const std::function<bool()>& predicate);

// The picture's pixels as an image holds them: tight rows of straight-alpha RGBA.
std::vector<uint8_t> rgba(const media::VideoPicture& picture);

// Plays the item in a fresh player and returns its first picture at 64×48 (empty when the
// item never shows one).
std::vector<uint8_t> firstPicture(std::shared_ptr<media::PlayerItem> item);

} // namespace mediatest
