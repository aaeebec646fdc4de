// The player's two costs that a grid of looping cells pays: getting a new item to its first
// frame, and making one picture at a cell's size. Each is measured beside its anchor, bare libav
// doing the same work on the same file in the same process (…/bare runs first and each …/ours
// carries its ratio to it): opening the file, reading its stream information, opening the
// decoder and decoding the first frame; then decoding the next frame and scaling it to the
// cell's pixels as BGRA with the player's bilinear filter.
#include "../BenchMovie.h"
#include "../ResidentMemory.h"
#include "dispatch/MainLoop.h"
#include "libav/Handles.h"
#include "media/Player.h"
#include "media/VideoOutput.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

// A grid cell of 200×112.5 points on a screen of scale 2.
constexpr int layerWidth = 400;
constexpr int layerHeight = 225;
constexpr double frameDuration = 1.0 / 25;

const std::filesystem::path& movie() {
    return bench::movie480p("player");
}

foundation::Url movieUrl() {
    return foundation::Url::fileUrl(movie());
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An anchor's time over all its repetitions, which run before the player's.
struct AnchorTime {
    double seconds = 0;
    double iterations = 0;

    void add(double totalSeconds, benchmark::IterationCount count) {
        seconds += totalSeconds;
        iterations += static_cast<double>(count);
    }
    [[nodiscard]] double mean() const { return iterations > 0 ? seconds / iterations : 0; }
};
AnchorTime bareFirstFrame;
AnchorTime bareFrameAtLayerSize;

void setRatio(benchmark::State& state, double secondsPerIteration, const AnchorTime& anchor) {
    if (anchor.mean() > 0)
        state.counters["ratio_to_libav"] = secondsPerIteration / anchor.mean();
}

// A file's best video stream with its decoder open, with libav's defaults (one decoding thread,
// as the player asks for).
struct BareVideo {
    libav::FormatContextPtr format;
    libav::CodecContextPtr codec;
    libav::PacketPtr packet{av_packet_alloc()};
    libav::FramePtr frame{av_frame_alloc()};
    int stream = -1;
};

std::optional<BareVideo> openBareVideo(const std::filesystem::path& path) {
    BareVideo video;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    video.format.reset(format);
    if (avformat_find_stream_info(format, nullptr) < 0)
        return std::nullopt;
    const AVCodec* decoder = nullptr;
    video.stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (video.stream < 0)
        return std::nullopt;
    video.codec.reset(avcodec_alloc_context3(decoder));
    if (!video.codec ||
        avcodec_parameters_to_context(video.codec.get(), format->streams[video.stream]->codecpar) <
            0 ||
        avcodec_open2(video.codec.get(), decoder, nullptr) < 0)
        return std::nullopt;
    return video;
}

// Decodes the stream's next frame into video.frame; false at the end or on an error.
bool decodeNextFrame(BareVideo& video) {
    for (;;) {
        const int received = avcodec_receive_frame(video.codec.get(), video.frame.get());
        if (received == 0)
            return true;
        if (received != AVERROR(EAGAIN))
            return false;
        int read = 0;
        while ((read = av_read_frame(video.format.get(), video.packet.get())) == 0 &&
               video.packet->stream_index != video.stream)
            av_packet_unref(video.packet.get());
        const int sent =
            avcodec_send_packet(video.codec.get(), read == 0 ? video.packet.get() : nullptr);
        av_packet_unref(video.packet.get());
        if (sent < 0 && sent != AVERROR_EOF)
            return false;
    }
}

void rewind(BareVideo& video) {
    av_seek_frame(video.format.get(), video.stream, 0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(video.codec.get());
}

void BareFirstFrame(benchmark::State& state) {
    const auto& path = movie();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto video = openBareVideo(path);
        if (!video || !decodeNextFrame(*video))
            state.SkipWithError("libav could not decode the first frame");
        total += secondsSince(start);
    }
    bareFirstFrame.add(total, state.iterations());
}

void ReplaceCurrentItemToReadyForDisplay(benchmark::State& state) {
    auto player = media::Player::make();
    auto output = media::VideoOutput::make(player);
    const auto url = movieUrl();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        player->replaceCurrentItem(media::PlayerItem::make(url));
        if (!dispatch::mainloop::runUntil([&] { return output->isReadyForDisplay(); }, 10))
            state.SkipWithError("the item never became ready");
        total += secondsSince(start);
    }
    setRatio(state, total / static_cast<double>(state.iterations()), bareFirstFrame);
}

// A picture at the layer size of BGRA rows, as the player paints them, aligned for libswscale.
struct LayerPicture {
    LayerPicture() {
        if (av_image_alloc(data, linesize, layerWidth, layerHeight, AV_PIX_FMT_BGRA, 64) < 0)
            throw std::runtime_error("no memory for the picture");
    }
    ~LayerPicture() { av_freep(&data[0]); }
    LayerPicture(const LayerPicture&) = delete;
    LayerPicture& operator=(const LayerPicture&) = delete;

    uint8_t* data[4] = {};
    int linesize[4] = {};
};

void BareFrameAtLayerSize(benchmark::State& state) {
    auto video = openBareVideo(movie());
    if (!video) {
        state.SkipWithError("libav could not open the movie");
        return;
    }
    LayerPicture picture;
    libav::ScalerPtr scaler;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!decodeNextFrame(*video)) {
            state.PauseTiming();
            rewind(*video);
            state.ResumeTiming();
            continue;
        }
        const AVFrame& frame = *video->frame;
        scaler.reset(sws_getCachedContext(
            scaler.release(), frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
            layerWidth, layerHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler || sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height,
                                 picture.data, picture.linesize) != layerHeight)
            state.SkipWithError("libswscale could not scale the frame");
        total += secondsSince(start);
    }
    bareFrameAtLayerSize.add(total, state.iterations());
}

void OneFrameAtLayerSize(benchmark::State& state) {
    auto player = media::Player::make(media::PlayerItem::make(movieUrl()));
    auto output = media::VideoOutput::make(player);
    output->setPixelSize(layerWidth, layerHeight);
    if (!dispatch::mainloop::runUntil([&] { return output->isReadyForDisplay(); }, 10)) {
        state.SkipWithError("the item never became ready");
        return;
    }
    const double duration = player->currentItem()->duration();
    double time = 0;
    double total = 0;
    for (auto _ : state) {
        time += frameDuration;
        if (time + frameDuration > duration) {
            state.PauseTiming();
            time = 0;
            player->seek(time);
            (void)output->currentFrame();
            dispatch::mainloop::runUntil([&] { return output->currentFrame()->time == 0; }, 10);
            state.ResumeTiming();
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        player->seek(time);
        (void)output->currentFrame();
        if (!dispatch::mainloop::runUntil(
                [&] {
                    auto frame = output->currentFrame();
                    return frame && frame->time >= time - 1e-6;
                },
                10))
            state.SkipWithError("the frame never came");
        total += secondsSince(start);
    }
    setRatio(state, total / static_cast<double>(state.iterations()), bareFrameAtLayerSize);
}

// What a grid of 30 playing cells holds: each player with its first picture at the layer size.
void GridOfThirtyPlayersMemory(benchmark::State& state) {
    constexpr int cells = 30;
    for (auto _ : state) {
        const double before = bench::residentMegabytes();
        std::vector<std::shared_ptr<media::VideoOutput>> outputs;
        for (int i = 0; i < cells; ++i) {
            auto output =
                media::VideoOutput::make(media::Player::make(media::PlayerItem::make(movieUrl())));
            output->setPixelSize(layerWidth, layerHeight);
            outputs.push_back(output);
        }
        const bool shown = dispatch::mainloop::runUntil(
            [&] {
                return std::all_of(outputs.begin(), outputs.end(),
                                   [](const auto& output) { return output->currentFrame(); });
            },
            30);
        if (!shown)
            state.SkipWithError("not every cell showed a picture");
        state.counters["MB_per_player"] = (bench::residentMegabytes() - before) / cells;
    }
}

} // namespace

BENCHMARK(BareFirstFrame)
    ->Name("ReadyForDisplay/bare")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReplaceCurrentItemToReadyForDisplay)
    ->Name("ReadyForDisplay/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BareFrameAtLayerSize)
    ->Name("FrameAtLayerSize/bare")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(OneFrameAtLayerSize)
    ->Name("FrameAtLayerSize/ours")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(GridOfThirtyPlayersMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
