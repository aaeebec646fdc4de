/*
 * Runs the fake service on an httplib server. start() loads the catalogue, builds each item's
 * images block, binds to loopback and blocks until the listener thread reaches its accept loop.
 * stop() wakes delayed handlers, stops httplib and joins that thread. Every API route goes through
 * answerApi, which logs the request, checks for an api_key, takes the next queued API fault and
 * otherwise builds JSON with one of the *Body methods. Media requests pass a pre-routing hook that
 * may apply a media fault before the static mount serves the file. mutex_ guards the state that
 * the owner thread and the worker threads share.
 */
#include "catalogue/Server.h"

#include "catalogue/EndlessFeed.h"
#include "catalogue/Matching.h"
#include "catalogue/ServiceJson.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <iterator>
#include <sys/socket.h>

namespace catalogue {
namespace {

using servicejson::Json;

constexpr const char* jsonType = "application/json";
constexpr std::string_view mediaPrefix = "/media/";
// As the live service's documented defaults and ceilings; the app asks for up to 85 items.
constexpr std::int64_t defaultPageLimit = 25;
constexpr std::int64_t largestPageLimit = 100;
constexpr std::int64_t defaultTagLimit = 5;
constexpr std::int64_t largestTagLimit = 50;
// Caps the offset so that offset plus limit stays far inside int64.
constexpr std::int64_t largestOffset = 1'000'000'000;

foundation::Error serverError(const std::string& description) {
    return foundation::Error{"catalogue", 2, description};
}

// The value of an integer query key, or nothing when it is absent or not a whole number.
std::optional<std::int64_t> integerParameter(const httplib::Request& request, const char* key) {
    if (!request.has_param(key))
        return std::nullopt;
    const std::string text = request.get_param_value(key);
    std::int64_t value = 0;
    // Leading spaces, a '+' sign, trailing text or an out-of-range number all fail here, so "10x"
    // or " 5" count as absent and the caller falls back.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::int64_t limitParameter(const httplib::Request& request, std::int64_t fallback,
                            std::int64_t largest) {
    const auto limit = integerParameter(request, "limit");
    // A limit of zero, a negative limit or an unparsable one gives the fallback, and a larger one
    // gives the ceiling: for tags, limit=0 gives 5 and limit=80 gives 50.
    if (!limit || *limit < 1)
        return fallback;
    return std::min(*limit, largest);
}

std::int64_t offsetParameter(const httplib::Request& request) {
    // A negative or unparsable offset reads as 0, and a huge one as largestOffset.
    return std::clamp<std::int64_t>(integerParameter(request, "offset").value_or(0), 0,
                                    largestOffset);
}

// A page body with only the first `count` entries of its "data" list, its paging block telling
// the new count; a body without a list comes back unchanged.
std::string shortened(const std::string& body, int count) {
    // The body comes from one of the *Body methods, which all dump valid JSON; operator[] adds a
    // null "data" when it is missing, and that case returns the body unchanged.
    auto page = servicejson::Json::parse(body);
    auto& data = page["data"];
    if (!data.is_array())
        return body;
    // A negative count keeps nothing. Only pagination.count is rewritten and total_count stays, so
    // itemCount 3 on a page of 25 answers 3 entries with count 3.
    const auto kept = static_cast<std::size_t>(std::max(count, 0));
    if (data.size() > kept)
        data.erase(data.begin() + static_cast<std::ptrdiff_t>(kept), data.end());
    if (page.contains("pagination"))
        page["pagination"]["count"] = data.size();
    return page.dump();
}

const char* reasonFor(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// The file a media path names, when it lies inside the media folder.
std::optional<std::filesystem::path> mediaFileFor(const std::filesystem::path& mediaFolder,
                                                  const std::string& requestPath) {
    // The caller has already checked the "/media/" prefix. Normalising turns "a/../../x" into
    // "../x", which is refused, and "/media//etc" leaves the absolute "/etc", which is refused
    // too.
    const auto relative =
        std::filesystem::path(requestPath.substr(mediaPrefix.size())).lexically_normal();
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
        return std::nullopt;
    auto file = mediaFolder / relative;
    std::error_code error;
    // Directories and missing files both fail; the error_code form keeps this from throwing.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

std::string wholeFile(const std::filesystem::path& path) {
    std::ifstream input(path, std::ios::binary);
    // Reads the whole file into memory; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

// Where httplib's listening thread is: the task-queue factory runs on it once is_running() holds,
// just before the accept loop, and listening may also end before it gets there.
class ListenPhase {
public:
    enum class Phase { starting, listening, ended };

    // Notifies after releasing the lock, so a woken waiter does not block on the mutex.
    void set(Phase phase) {
        {
            std::lock_guard lock(mutex_);
            phase_ = phase;
        }
        changed_.notify_all();
    }
    // Returns listening or ended; ended means listen_after_bind returned without ever creating the
    // task queue.
    Phase waitPastStarting() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return phase_ != Phase::starting; });
        return phase_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    Phase phase_ = Phase::starting; // guarded by mutex_
};

// How long a connection may take to send its request.
constexpr time_t firstRequestSeconds = 30;

// hardware_concurrency may report 0, which the clamp raises to 8.
std::size_t workerCount() {
    // Delayed answers hold a worker each; enough workers keep the others flowing.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 8, 32);
}

} // namespace

Server::Server() = default;

Server::~Server() {
    // Stopping in the destructor body joins the listener thread before http_ and catalogue_, which
    // it reads, are destroyed.
    stop();
}

foundation::Status Server::start(const std::filesystem::path& dataFolder, int port) {
    // http_ is set only between a successful start() and stop(), so it marks the running state.
    if (http_)
        return serverError("the catalogue server is already running");
    auto loaded = Catalogue::load(dataFolder);
    if (!loaded)
        return loaded.error();
    // A failed load returns before this line, leaving the previous catalogue in place and no
    // server.
    catalogue_ = std::move(loaded).value();

    http_ = std::make_unique<httplib::Server>();
    const std::size_t workers = workerCount();
    auto phase = std::make_shared<ListenPhase>();
    // The factory marks the phase as listening before it hands over the pool. phase is shared so
    // that it outlives start() for the listener thread.
    http_->new_task_queue = [workers, phase] {
        phase->set(ListenPhase::Phase::listening);
        return new httplib::ThreadPool(workers);
    };
    // httplib's default SO_REUSEPORT would let a second server share a port that is in use;
    // SO_REUSEADDR alone still allows a restart while old connections linger.
    http_->set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // httplib holds even a connection's first request to the keep-alive timeout, and a client
    // on a loaded machine can take seconds to send it; stop() waits out idle kept-alive
    // connections. One request per connection lets the wait be patient and stopping quick.
    http_->set_keep_alive_max_count(1);
    http_->set_keep_alive_timeout(firstRequestSeconds);
    route();

    // Port 0 asks httplib for any free port; a fixed port maps a failed bind to -1. Either way,
    // port_ <= 0 means binding failed.
    port_ = port == 0 ? http_->bind_to_any_port("127.0.0.1")
                      : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) {
        // Dropping http_ leaves the server not running, so start() can be tried again.
        http_.reset();
        port_ = 0;
        return serverError("cannot listen on 127.0.0.1 port " + std::to_string(port));
    }
    baseUrl_ = "http://127.0.0.1:" + std::to_string(port_);
    // images_ embeds baseUrl_, so it is rebuilt on every start. Its indices follow
    // catalogue_.items, which itemJson relies on.
    images_.clear();
    for (const Item& item : catalogue_.items)
        images_.push_back(servicejson::images(item, baseUrl_ + "/media"));
    {
        std::lock_guard lock(mutex_);
        // Clears the stop flag left by an earlier stop() and the old request log; faults queued by
        // failNext() before start() stay queued.
        isStopping_ = false;
        apiRequests_.clear();
    }

    // The thread gets the raw httplib pointer; http_ is reset only after this thread is joined.
    listener_ = std::thread([http = http_.get(), phase] {
        http->listen_after_bind();
        phase->set(ListenPhase::Phase::ended);
    });
    // httplib ignores stop() until its loop runs, so start() returns only once it does.
    if (phase->waitPastStarting() == ListenPhase::Phase::ended) {
        // The thread has already returned, so stop() only joins it and resets the running state.
        stop();
        return serverError("the catalogue server stopped as it started");
    }
    return {};
}

void Server::stop() {
    if (!http_)
        return;
    {
        std::lock_guard lock(mutex_);
        // Set before http_->stop() so that a handler in waitOut wakes and finishes instead of
        // holding its worker for up to 30 seconds.
        isStopping_ = true;
        apiFaults_.clear();
        mediaFaults_.clear();
    }
    stopping_.notify_all();
    http_->stop();
    if (listener_.joinable())
        listener_.join();
    http_.reset();
    port_ = 0;
    baseUrl_.clear();
}

void Server::failNext(int count, Fault fault) {
    // Delays are clamped to 0 to 30 seconds, and a count of zero or less adds nothing: failNext(3,
    // Fault::delay(90)) queues three 30-second delays.
    fault.delaySeconds = std::clamp(fault.delaySeconds, 0.0, Fault::longestDelaySeconds);
    std::lock_guard lock(mutex_);
    auto& faults = fault.target == Fault::Target::api ? apiFaults_ : mediaFaults_;
    faults.insert(faults.end(), static_cast<std::size_t>(std::max(count, 0)), fault);
}

std::vector<Server::LoggedRequest> Server::apiRequests() const {
    std::lock_guard lock(mutex_);
    return apiRequests_;
}

void Server::route() {
    // Wraps a body method in a handler bound to this server; the handler captures this, so the
    // routes are valid only while this Server lives.
    const auto api = [this](BodyMaker body) {
        return [this, body](const Request& request, Response& response) {
            answerApi(request, response, body);
        };
    };
    http_->Get("/v1/gifs/trending", api(&Server::trendingBody));
    http_->Get("/v1/gifs/search", api(&Server::searchBody));
    http_->Get("/v1/gifs/categories", api(&Server::categoriesBody));
    http_->Get("/v1/trending/searches", api(&Server::trendingTermsBody));
    http_->Get("/v1/gifs/search/tags", api(&Server::tagsBody));

    // Media faults come before the static mount, which answers byte ranges and refuses "..".
    http_->set_pre_routing_handler([this](const Request& request, Response& response) {
        using Handled = httplib::Server::HandlerResponse;
        // Other paths go on to normal routing, including the API routes.
        if (!request.path.starts_with(mediaPrefix))
            return Handled::Unhandled;
        const auto fault = takeFault(Fault::Target::media);
        // A media fault that does not answer (a delay, a short page, or a truncation of a file
        // that is not found) is still used up, and the request then falls through to the static
        // mount.
        if (fault && answerWithMediaFault(*fault, request, response))
            return Handled::Handled;
        return Handled::Unhandled;
    });
    // Mounts "/media", the prefix without its trailing slash, onto the catalogue's media folder.
    http_->set_mount_point(std::string(mediaPrefix.substr(0, mediaPrefix.size() - 1)),
                           catalogue_.mediaFolder().string());
}

void Server::answerApi(const Request& request, Response& response, BodyMaker body) {
    {
        std::lock_guard lock(mutex_);
        // Logged before the key check and fault handling, so refused and faulty requests also
        // appear in apiRequests().
        apiRequests_.push_back({request.path, {request.params.begin(), request.params.end()}});
    }
    // get_param_value gives "" for an absent key, so a missing and an empty api_key are both
    // refused. No fault is taken first, so a queued fault waits for a request that has a key.
    if (request.get_param_value("api_key").empty()) {
        response.status = 401;
        response.set_content(errorBody(401, "No API key found in request."), jsonType);
        return;
    }
    const auto fault = takeFault(Fault::Target::api);
    // A delay waits and returns false, so the normal answer follows it.
    if (fault && answerWithApiFault(*fault, response))
        return;
    const auto answer = (this->*body)(request);
    response.status = 200;
    // A short-page fault reaches here with its itemCount; any other fault still held here was a
    // delay and leaves the answer whole.
    response.set_content(fault && fault->kind == Fault::Kind::shortPage
                             ? shortened(answer, fault->itemCount)
                             : answer,
                         jsonType);
}

// Answers with the fault and returns true, or only waits (a delay) or leaves the answer to be
// shortened (a short page) and returns false.
bool Server::answerWithApiFault(const Fault& fault, Response& response) {
    switch (fault.kind) {
    case Fault::Kind::status:
        response.status = fault.status;
        response.set_content(errorBody(fault.status, reasonFor(fault.status)), jsonType);
        return true;
    case Fault::Kind::delay:
        waitOut(fault.delaySeconds);
        return false;
    case Fault::Kind::malformedBody:
        response.status = 200;
        // Cut off inside an object, so parsing it as JSON fails.
        response.set_content(R"({"data": [{"type": "gif", "id": )", jsonType);
        return true;
    case Fault::Kind::wrongTypedBody:
        response.status = 200;
        response.set_content(R"({"data": 5})", jsonType);
        return true;
    case Fault::Kind::shortPage:
        // answerApi shortens the body after it is built.
        return false;
    }
    // Not reached for the listed kinds; it gives every path a return value.
    return false;
}

bool Server::answerWithMediaFault(const Fault& fault, const Request& request, Response& response) {
    switch (fault.kind) {
    case Fault::Kind::status:
        response.status = fault.status;
        response.set_content(reasonFor(fault.status), "text/plain");
        return true;
    case Fault::Kind::delay:
        waitOut(fault.delaySeconds);
        return false;
    case Fault::Kind::malformedBody: {
        const auto file = mediaFileFor(catalogue_.mediaFolder(), request.path);
        // A path that names no file falls through to the static mount.
        if (!file)
            return false;
        // Announces the whole length and breaks off halfway, as a dropped download does.
        auto body = std::make_shared<std::string>(wholeFile(*file));
        response.status = 200;
        // The full size is announced but only the first half is written. When httplib asks again
        // from the written offset, returning false ends the transfer, so a 1000-byte file is
        // promised and 500 bytes arrive.
        response.set_content_provider(
            body->size(), "application/octet-stream",
            [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset != 0)
                    return false;
                sink.write(body->data(), body->size() / 2);
                return true;
            });
        return true;
    }
    case Fault::Kind::wrongTypedBody:
        // A media request gets the same JSON body in place of the file's bytes.
        response.status = 200;
        response.set_content(R"({"data": 5})", jsonType);
        return true;
    case Fault::Kind::shortPage:
        return false;
    }
    return false;
}

void Server::waitOut(double seconds) {
    // With a predicate, wait_for returns at once when isStopping_ is already set, and early when
    // stop() sets it. mutex_ is released while waiting, so other handlers and failNext() can
    // proceed.
    std::unique_lock lock(mutex_);
    stopping_.wait_for(lock, std::chrono::duration<double>(seconds),
                       [this] { return isStopping_; });
}

// Faults are taken first in, first out, one per request.
std::optional<Fault> Server::takeFault(Fault::Target target) {
    std::lock_guard lock(mutex_);
    auto& faults = target == Fault::Target::api ? apiFaults_ : mediaFaults_;
    if (faults.empty())
        return std::nullopt;
    const Fault fault = faults.front();
    faults.pop_front();
    return fault;
}

std::string Server::trendingBody(const Request& request) const {
    // An empty or unknown rating keeps every item.
    return pageBody(matching::ratedAtMost(catalogue_.items, request.get_param_value("rating")),
                    request);
}

std::string Server::searchBody(const Request& request) const {
    const auto rated = matching::ratedAtMost(catalogue_.items, request.get_param_value("rating"));
    // Search filters by rating first. Any lettered query lists every rated item, so the feed's
    // total is the rated count times EndlessFeed::rounds.
    return pageBody(matching::searchResults(rated, request.get_param_value("q")), request);
}

std::string Server::categoriesBody(const Request&) const {
    // The empty rating selects every item. Each category's example is the first item, in catalogue
    // order, that holds every word of its name; the "gif" key is left out when no item does.
    const auto everyItem = matching::ratedAtMost(catalogue_.items, "");
    Json data = Json::array();
    for (const Category& category : catalogue_.categories) {
        Json entry{{"name", category.name},
                   {"name_encoded", category.nameEncoded},
                   {"subcategories", Json::array()}};
        const auto examples = matching::matching(everyItem, category.name);
        if (!examples.empty())
            entry["gif"] = itemJson({examples.front(), 0});
        data.push_back(std::move(entry));
    }
    return listBody(std::move(data));
}

std::string Server::trendingTermsBody(const Request&) const {
    return listBody(catalogue_.trendingTerms);
}

std::string Server::tagsBody(const Request& request) const {
    // Defaults to 5 suggestions and never gives more than 50.
    const auto limit = limitParameter(request, defaultTagLimit, largestTagLimit);
    Json data = Json::array();
    for (const std::string& term : matching::termsStartingWith(
             catalogue_.suggestions, request.get_param_value("q"), static_cast<std::size_t>(limit)))
        data.push_back(Json{{"name", term}});
    return listBody(std::move(data));
}

std::string Server::pageBody(const std::vector<const Item*>& items, const Request& request) const {
    const EndlessFeed feed(items);
    // The clamped offset is also what pagination reports, so offset=-5 reports offset 0.
    const std::int64_t offset = offsetParameter(request);
    const std::int64_t limit = limitParameter(request, defaultPageLimit, largestPageLimit);
    Json data = Json::array();
    for (const FeedEntry& entry : feed.page(offset, limit))
        data.push_back(itemJson(entry));
    // count is the number of entries actually returned, which is below the limit near the feed's
    // end.
    const auto count = static_cast<std::int64_t>(data.size());
    return Json{{"data", std::move(data)},
                {"pagination", servicejson::pagination(feed.totalCount(), count, offset)},
                {"meta", servicejson::meta(200, "OK", nextResponseId())}}
        .dump();
}

// The lists come whole, so their paging block says so.
std::string Server::listBody(servicejson::Json data) const {
    const auto count = static_cast<std::int64_t>(data.size());
    return Json{{"data", std::move(data)},
                {"pagination", servicejson::pagination(count, count, 0)},
                {"meta", servicejson::meta(200, "OK", nextResponseId())}}
        .dump();
}

servicejson::Json Server::itemJson(const FeedEntry& entry) const {
    // Items arrive as pointers taken from catalogue_.items by ratedAtMost, so the pointer
    // difference is the item's index into images_.
    const auto index = static_cast<std::size_t>(entry.item - catalogue_.items.data());
    return servicejson::item(entry, baseUrl_, images_.at(index));
}

std::string Server::errorBody(int status, const std::string& message) const {
    return Json{{"meta", servicejson::meta(status, message, nextResponseId())}}.dump();
}

std::string Server::nextResponseId() const {
    // Spreads the counter's bits so that ids look like the service's opaque ones.
    const std::uint64_t mixed = (responseCount_.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
    char text[17];
    // Sixteen hex digits plus the terminator exactly fill text.
    std::snprintf(text, sizeof text, "%016" PRIx64, mixed);
    return text;
}

} // namespace catalogue
