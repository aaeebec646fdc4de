/*
 * Opens a container for reading through libav and describes its tracks. open first stores the stop
 * flag, then openFormat classifies the address, builds a custom reader over the resource loader
 * when needed, restricts libav's protocols to that kind of input, and opens the container.
 * findStreams then probes every stream with a single thread and the picture limits. The stop flag
 * is read by the interrupt callback and by the loader source, so a blocked open, probe or read
 * ends when it is raised. failure prefers the loader's own reason over a libav error code.
 */
#include "media/internal/MediaInput.h"

#include <algorithm>
#include <cctype>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mem.h>
}

#include "libav/PictureLimits.h"
#include "media/MediaError.h"
#include "media/internal/LibavConversions.h"

namespace media::detail {
namespace {

// Size of the buffer libav reads into from the resource loader, 64 × 1024 = 65536 bytes.
constexpr int ioBufferSize = 64 * 1024;
// A network read that makes no progress for this long fails instead of hanging the item.
constexpr const char* networkTimeoutMicroseconds = "15000000";

enum class Source { file, network, resourceLoader, unsupported };

// The character goes through unsigned char because std::tolower is undefined for negative char
// values; the result is only used in error messages.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The order matters: file and http/https addresses never reach the loader's delegate, and an
// address with an empty scheme is unsupported even when a delegate exists.
Source sourceFor(const foundation::Url& url, const AssetResourceLoader& loader) {
    if (url.isFileUrl())
        return Source::file;
    if (url.isHttpOrHttps())
        return Source::network;
    if (!url.scheme().empty() && loader.hasDelegate())
        return Source::resourceLoader;
    return Source::unsupported;
}

// Only the protocols the kind of input needs: without them a playlist or a redirect could reach
// any address libav can open, local files included.
foundation::Expected<AVDictionary*> inputOptions(Source source) {
    // av_dict_set allocates the dictionary on its first call, so it starts out null.
    AVDictionary* options = nullptr;
    int set = 0;
    switch (source) {
    case Source::file:
        set = av_dict_set(&options, "protocol_whitelist", "file", 0);
        break;
    case Source::network:
        set = av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls", 0);
        if (set >= 0)
            set = av_dict_set(&options, "rw_timeout", networkTimeoutMicroseconds, 0);
        break;
    default:
        // Every byte comes through the loader.
        set = av_dict_set(&options, "protocol_whitelist", "", 0);
    }
    // A failed set may leave a partly filled dictionary, which is freed here before the error is
    // returned.
    if (set < 0) {
        av_dict_free(&options);
        return avError(set, "cannot set the input options");
    }
    return options;
}

// The decoder options of the stream probe, which decodes a frame or two of each stream: one
// thread, as frame threads would only add threads and memory, and the picture limits, as the
// probe would otherwise decode a picture of any size whole before a check of ours.
int setProbeOptions(AVDictionary** options) {
    const int set = av_dict_set(options, "threads", "1", 0);
    // The first negative libav code is returned unchanged, otherwise whatever the picture limit
    // returns.
    return set < 0 ? set : libav::addPictureSizeLimit(options);
}

// A nonzero result makes libav abandon the blocking operation in progress.
int interruptRequested(void* opaque) {
    return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

// The container's matrix is the QuickTime one, which reads like an affine transform in row
// form: a b u / c d v / tx ty w, in 16.16 fixed point (u, v, w in 2.30).
graphics::AffineTransform transformOf(const AVStream& stream) {
    size_t size = 0;
    const auto* side = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (side == nullptr || size < 9 * sizeof(int32_t))
        return graphics::AffineTransform::identity();
    // Indices 0, 1, 3, 4, 6, 7 are a, b, c, d, tx, ty; u, v and w are dropped. For example, a
    // stored 65536 becomes 1.0.
    const auto* matrix = reinterpret_cast<const int32_t*>(side);
    const auto fixed = [](int32_t value) { return value / 65536.0; };
    return {fixed(matrix[0]), fixed(matrix[1]), fixed(matrix[3]),
            fixed(matrix[4]), fixed(matrix[6]), fixed(matrix[7])};
}

// The average rate is preferred and r_frame_rate is the fallback; 0 when neither has a positive
// numerator and denominator. For example, 30000/1001 gives about 29.97.
double frameRateOf(const AVStream& stream) {
    AVRational rate = stream.avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream.r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

} // namespace

foundation::Expected<std::unique_ptr<MediaInput>>
MediaInput::open(const foundation::Url& url, std::shared_ptr<AssetResourceLoader> loader,
                 std::shared_ptr<const std::atomic<bool>> stop) {
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<MediaInput> input(new MediaInput);
    // Set before openFormat, since both the interrupt callback and the loader source read it
    // during the open.
    input->stop_ = std::move(stop);
    if (auto status = input->openFormat(url, std::move(loader)); !status)
        return status.error();
    return input;
}

MediaInput::~MediaInput() = default;

foundation::Status MediaInput::openFormat(const foundation::Url& url,
                                          std::shared_ptr<AssetResourceLoader> loader) {
    const auto scheme = lowercased(url.scheme());
    const auto source = sourceFor(url, *loader);
    if (source == Source::unsupported)
        return mediaError(scheme.empty() ? "the address has no scheme"
                                         : "the player cannot open \"" + scheme + "\" addresses");
    // Only an empty host or "localhost" is accepted for a file address.
    if (source == Source::file && !url.host().empty() && url.host() != "localhost")
        return mediaError("a file address must name this machine");
    // Must run before the context is set up, because io_ is attached to it just below.
    if (source == Source::resourceLoader) {
        if (auto status = makeLoaderIo(url, std::move(loader)); !status)
            return status;
    }

    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr)
        return mediaError("out of memory for a container");
    raw->interrupt_callback.callback = interruptRequested;
    // The cast only satisfies the opaque pointer's type; interruptRequested only loads the flag.
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop_.get());
    if (io_) {
        raw->pb = io_.get();
        // The flag tells libav the I/O context is the caller's, so closing the input does not free
        // it.
        raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    auto options = inputOptions(source);
    if (!options) {
        avformat_free_context(raw);
        return options.error();
    }
    // Adding the "file:" prefix makes libav use the file protocol, the only one whitelisted for
    // this source.
    const std::string location =
        source == Source::file ? "file:" + url.path() : url.absoluteString();
    // avformat_open_input frees the context itself when it fails.
    const int opened = avformat_open_input(&raw, location.c_str(), nullptr, &options.value());
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
    // success and on failure alike.
    av_dict_free(&options.value());
    if (opened < 0)
        return failure(opened, "cannot open the media");
    // Ownership is taken only after a successful open, because a failed open has already freed the
    // context and set raw to null.
    format_.reset(raw);
    return findStreams();
}

foundation::Status MediaInput::makeLoaderIo(const foundation::Url& url,
                                            std::shared_ptr<AssetResourceLoader> loader) {
    // The byte source shares the stop flag so that its reads also end when the flag is raised; it
    // is created before io_, which keeps a raw pointer to it.
    source_ = std::make_unique<LoaderByteSource>(url.absoluteString(), std::move(loader), stop_);
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    if (buffer == nullptr)
        return mediaError("out of memory for a custom reader");
    io_.reset(avio_alloc_context(buffer, ioBufferSize, 0, source_.get(), &LoaderByteSource::read,
                                 nullptr, &LoaderByteSource::seek));
    // When the allocation fails, the I/O context never took the buffer, so it is freed here.
    if (!io_) {
        av_free(buffer);
        return mediaError("out of memory for a custom reader");
    }
    return {};
}

foundation::Status MediaInput::findStreams() {
    // avformat_find_stream_info takes one dictionary per stream, in stream order.
    std::vector<AVDictionary*> probeOptions(format_->nb_streams, nullptr);
    int found = 0;
    // Filling stops at the first failure, but every dictionary, filled or not, is freed below.
    for (auto& option : probeOptions)
        if (found >= 0)
            found = setProbeOptions(&option);
    if (found >= 0)
        found = avformat_find_stream_info(format_.get(), probeOptions.data());
    for (auto& option : probeOptions)
        av_dict_free(&option);
    if (found < 0)
        return failure(found, "cannot read the media's streams");
    return {};
}

double MediaInput::duration() const {
    // The container duration is in AV_TIME_BASE units (microseconds). For example, 90,000,000
    // gives 90 s. Otherwise the longest stream wins: 270000 at 1/90000 gives 3 s.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        return static_cast<double>(format_->duration) / AV_TIME_BASE;
    double longest = 0;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        if (stream->duration != AV_NOPTS_VALUE)
            longest = std::max(longest, stream->duration * av_q2d(stream->time_base));
    }
    return longest;
}

std::vector<AssetTrack> MediaInput::tracks() const {
    std::vector<AssetTrack> tracks;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream& stream = *format_->streams[i];
        AssetTrack track;
        // A stream with id 0 gets its position plus one, so the second stream becomes track 2.
        track.trackID = stream.id != 0 ? stream.id : static_cast<int>(i) + 1;
        track.mediaType = mediaTypeOf(stream.codecpar->codec_type);
        if (track.mediaType == MediaType::video) {
            track.naturalSize = {static_cast<double>(stream.codecpar->width),
                                 static_cast<double>(stream.codecpar->height)};
            track.nominalFrameRate = frameRateOf(stream);
            track.preferredTransform = transformOf(stream);
        }
        tracks.push_back(track);
    }
    return tracks;
}

foundation::Error MediaInput::failure(int code, std::string_view operation) const {
    // A read failure through the loader reaches libav only as a code, so the loader's recorded
    // reason is used when it has one.
    if (source_) {
        if (auto reason = source_->failure())
            return mediaError(std::string(operation) + ": " + reason->description);
    }
    return avError(code, operation);
}

} // namespace media::detail
