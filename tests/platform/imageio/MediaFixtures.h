#pragma once

// Test media made by the real tools (ffmpeg, ffprobe) in the test program's sandbox.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Runs `ffmpeg <arguments> <sandbox>/media/<name>` and returns the file's path; throws when
// ffmpeg fails, so a broken fixture stops the test loudly.
std::filesystem::path makeMedia(const std::string& name, const std::string& ffmpegArguments);

// The command's standard output; throws when it cannot run or exits with an error.
std::string commandOutput(const std::string& command);

std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);

// The bytes with every baseline JPEG frame header (SOF0) in them claiming this picture size: a
// JPEG, or a movie of JPEG pictures, that declares another size than its data holds. Throws
// when the bytes have no such header.
std::string withJpegFrameSize(std::string bytes, int width, int height);

// The file's first picture as ffmpeg itself decodes it, as straight RGBA.
std::vector<uint8_t> ffmpegRgba(const std::filesystem::path& path);

// Peak signal-to-noise ratio of two equally long 8-bit buffers, in dB (infinite when equal).
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
double meanAbsoluteDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
int maximumDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

} // namespace testsupport
