/*
 * Builds test inputs with ffmpeg in the sandbox and reads results back: movies, a text file posing
 * as a video, raw file bytes. Player pictures are fetched by pumping the main loop until the first
 * frame arrives or the item fails, then unpremultiplied into tight RGBA.
 */
#include "MediaTestSupport.h"

#include "dispatch/MainLoop.h"
#include "media/VideoOutput.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace mediatest {

std::filesystem::path runFfmpeg(const std::string& name, const std::string& arguments) {
    const auto path = testsupport::sandbox() / name;
    std::string command = "ffmpeg -nostdin -v error -y " + arguments;
    // Only the first {out}, five characters long, is replaced by the single-quoted sandbox path;
    // -y lets a rerun overwrite an earlier file.
    const auto slot = command.find("{out}");
    if (slot == std::string::npos)
        throw std::invalid_argument("no {out} in the ffmpeg command");
    command.replace(slot, 5, "'" + path.string() + "'");
    // Any nonzero status from the shell, including ffmpeg not being found, throws with the whole
    // command in the message.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("ffmpeg failed: " + command);
    return path;
}

std::filesystem::path makeTestPattern(const std::string& name, const std::string& extraArguments) {
    return runFfmpeg(name, "-f lavfi -i testsrc=size=320x240:rate=25 -t 2 -pix_fmt yuv420p " +
                               extraArguments + " {out}");
}

std::filesystem::path makeTextFile(const std::string& name) {
    const auto path = testsupport::sandbox() / name;
    std::ofstream(path) << "this is a note, not a video\n";
    return path;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

foundation::Url fileUrl(const std::filesystem::path& path) {
    return foundation::Url::fileUrl(path);
}

bool waitUntil(const std::function<bool()>& predicate) {
    return dispatch::mainloop::runUntil(predicate, testsupport::hangCeiling);
}

std::vector<uint8_t> rgba(const media::VideoPicture& picture) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(picture.pixelWidth()) * picture.pixelHeight() * 4);
    for (int y = 0; y < picture.pixelHeight(); ++y) {
        const uint8_t* from = picture.pixels() + static_cast<size_t>(y) * picture.stride();
        // Source pixels are premultiplied blue, green, red, alpha; each colour is divided back by
        // alpha with rounding, for example blue 25 at alpha 128 gives (25 × 255 + 64) / 128 = 50,
        // and alpha 0 gives zero colour.
        for (int x = 0; x < picture.pixelWidth(); ++x, from += 4) {
            const int alpha = from[3];
            const auto straight = [alpha](int channel) {
                return static_cast<uint8_t>(alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha);
            };
            pixels.insert(pixels.end(), {straight(from[2]), straight(from[1]), straight(from[0]),
                                         static_cast<uint8_t>(alpha)});
        }
    }
    return pixels;
}

std::vector<uint8_t> firstPicture(std::shared_ptr<media::PlayerItem> item) {
    auto player = media::Player::make(std::move(item));
    auto output = media::VideoOutput::make(player);
    output->setPixelSize(64, 48);
    std::optional<media::VideoFrame> frame;
    // waitUntil's result is not checked: on timeout frame stays empty and an empty vector comes
    // back.
    waitUntil([&] {
        frame = output->currentFrame();
        // Stopping on a failed item keeps a bad file from waiting out the whole ceiling.
        return frame.has_value() ||
               player->currentItem()->status() == media::PlayerItemStatus::failed;
    });
    return frame ? rgba(*frame->image) : std::vector<uint8_t>{};
}

} // namespace mediatest
