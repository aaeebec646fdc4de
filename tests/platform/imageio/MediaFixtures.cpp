/*
 * Shared helpers for the imageio tests. They make media in the sandbox with the ffmpeg command
 * line, run shell commands and capture their output, read and write whole files, patch a JPEG's
 * frame size, and compare RGBA buffers. Most helpers throw std::runtime_error or
 * std::invalid_argument on failure, so a broken fixture stops the test rather than feeding it bad
 * data.
 */
#include "platform/imageio/MediaFixtures.h"

#include "support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace testsupport {

std::filesystem::path makeMedia(const std::string& name, const std::string& ffmpegArguments) {
    const auto folder = sandbox() / "media";
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    const std::string command =
        "ffmpeg -nostdin -v error -y " + ffmpegArguments + " '" + path.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("fixture failed: " + command);
    return path;
}

std::string commandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run: " + command);
    std::string output;
    char buffer[4096];
    // Reads until fread returns zero at the end of the output, appending each chunk as it arrives.
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    // A nonzero pclose status means the command failed or exited nonzero, and it throws even if
    // output was already read.
    if (::pclose(pipe) != 0)
        throw std::runtime_error("command failed: " + command);
    return output;
}

std::string readBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), {}};
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream's state after the write reports a failed open and a failed write alike.
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

std::string withJpegFrameSize(std::string bytes, int width, int height) {
    // The marker, a length of 17 and 8-bit samples: the header of a three-component picture.
    const std::string frameHeader("\xFF\xC0\x00\x11\x08", 5);
    size_t found = bytes.find(frameHeader);
    if (found == std::string::npos)
        throw std::runtime_error("no JPEG frame header to change");
    // Every matching header is patched, not only the first one.
    for (; found != std::string::npos; found = bytes.find(frameHeader, found + 1)) {
        // Height comes before width, each as two bytes with the high byte first, so 65000 becomes
        // 0xFD, 0xE8.
        bytes[found + 5] = char(height >> 8);
        bytes[found + 6] = char(height & 0xFF);
        bytes[found + 7] = char(width >> 8);
        bytes[found + 8] = char(width & 0xFF);
    }
    return bytes;
}

std::vector<uint8_t> ffmpegRgba(const std::filesystem::path& path) {
    const std::string raw = commandOutput("ffmpeg -nostdin -v error -i '" + path.string() +
                                          "' -frames:v 1 -f rawvideo -pix_fmt rgba -");
    return {raw.begin(), raw.end()};
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty())
        throw std::invalid_argument("psnr of buffers of different sizes");
    double squares = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double difference = double(a[i]) - double(b[i]);
        squares += difference * difference;
    }
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    // PSNR = 10·log10(255² / mean squared error), so a mean squared error of 1 gives about 48.1
    // dB, and identical buffers return infinity above.
    return 10 * std::log10(255.0 * 255.0 / (squares / double(a.size())));
}

double meanAbsoluteDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty())
        throw std::invalid_argument("difference of buffers of different sizes");
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

int maximumDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size())
        throw std::invalid_argument("difference of buffers of different sizes");
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

} // namespace testsupport
