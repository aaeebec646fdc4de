#pragma once

// Movies for the writer's tests, made by ffmpeg in the test program's sandbox.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace movietest {

// A 320×240 test pattern at 25 frames per second lasting 2 s; `extraArguments` go after the
// input (codec choices, a second input for sound).
std::filesystem::path testPattern(const std::string& name, const std::string& extraArguments = {});

// The same pattern shown turned by a quarter turn clockwise: its first track's display matrix
// is set in place, as a phone records a portrait video (ffmpeg 5.1 cannot write one itself).
std::filesystem::path turnedTestPattern(const std::string& name);

// A QuickTime movie of one solid JPEG picture ("mjpeg") of the size: cheap to make at any
// size, odd sides included.
std::filesystem::path jpegPictureMovie(int width, int height);

// A 16x16 such movie whose picture declares the given size: its container says 16x16.
std::filesystem::path jpegPictureMovieClaiming(int width, int height);

// A copy of the movie whose first sample description, the container's account of the
// picture, says another size; the pictures stay as they are.
std::filesystem::path withHeaderSize(const std::filesystem::path& movie, int width, int height);

// An MPEG-4 movie of one solid H.264 picture of the size (even sides), which libavformat's
// stream probe decodes.
std::filesystem::path h264PictureMovie(int width, int height);

// Copies the movie as the Live Photo writer does, with the media module alone: pictures
// re-encoded, sound copied, the content identifier, and one still-image-time group at
// `stillTime` lasting one frame. Returns "<sandbox>/<stem>.mov"; throws when a step fails.
std::filesystem::path copyWithStillImageTime(const std::filesystem::path& source,
                                             const std::string& contentIdentifier,
                                             double stillTime);

// The output of ffprobe with the arguments, in CSV without section names.
std::string probe(const std::string& arguments, const std::filesystem::path& path);

// Every picture of the movie as ffmpeg shows it (turned upright), in grey.
std::vector<uint8_t> allPictures(const std::filesystem::path& path);

// The sound's packets as they are stored; empty when there is no sound.
std::string soundDigest(const std::filesystem::path& path);

std::string quoted(const std::filesystem::path& path);

} // namespace movietest
