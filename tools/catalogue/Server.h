#pragma once

#include "catalogue/Catalogue.h"
#include "catalogue/Fault.h"
#include "catalogue/ServiceJson.h"
#include "foundation/Error.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace catalogue {

// The demo catalogue over HTTP on 127.0.0.1, shaped like the GIF service: GET
// "/v1/gifs/trending", "/v1/gifs/search", "/v1/gifs/categories", "/v1/trending/searches" and
// "/v1/gifs/search/tags" answer JSON with "data", "pagination" and "meta" to any request with
// an "api_key" (401 with a "meta" block without one; other query keys are ignored), and
// "/media/<id>/<file>" serves the generated files, byte ranges included. The trending feed
// and every search that finds items go on past the catalogue's end under new ids.
//
// Requests are answered on the server's own threads. start() and stop() belong to the thread
// that owns the server; failNext() may be called from any thread.
class Server {
public:
    // An API request as it arrived: its path and its query keys with their values.
    struct LoggedRequest {
        std::string path;
        std::multimap<std::string, std::string> params;
    };

    Server();
    ~Server(); // stops the server
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Loads DATA_FOLDER (as tools/catalogue/generate writes it) and serves it on 127.0.0.1,
    // on `port` or, for 0, on a free one. Returns once requests are answered; fails when the
    // catalogue cannot be read, the port cannot be had or the server is already running.
    [[nodiscard]] foundation::Status start(const std::filesystem::path& dataFolder, int port = 0);
    // Waits for the requests in progress (a delayed one is cut short) and closes the port.
    // Does nothing when the server is not running.
    void stop();

    // The port and "http://127.0.0.1:<port>" while running; 0 and "" otherwise.
    int port() const { return port_; }
    const std::string& baseUrl() const { return baseUrl_; }

    // The next `count` requests for fault.target answer with the fault, after any faults
    // still pending for that target. Faults are dropped when the server stops.
    void failNext(int count, Fault fault);

    // Every API request since start(), in the order they arrived (faulty answers included;
    // media requests are not logged). Any thread.
    [[nodiscard]] std::vector<LoggedRequest> apiRequests() const;

private:
    using Request = httplib::Request;
    using Response = httplib::Response;
    using BodyMaker = std::string (Server::*)(const Request&) const;

    void route();
    void answerApi(const Request& request, Response& response, BodyMaker body);
    bool answerWithApiFault(const Fault& fault, Response& response);
    bool answerWithMediaFault(const Fault& fault, const Request& request, Response& response);
    void waitOut(double seconds);
    std::optional<Fault> takeFault(Fault::Target target);

    std::string trendingBody(const Request& request) const;
    std::string searchBody(const Request& request) const;
    std::string categoriesBody(const Request& request) const;
    std::string trendingTermsBody(const Request& request) const;
    std::string tagsBody(const Request& request) const;
    std::string pageBody(const std::vector<const Item*>& items, const Request& request) const;
    std::string listBody(servicejson::Json data) const;
    servicejson::Json itemJson(const FeedEntry& entry) const;
    std::string errorBody(int status, const std::string& message) const;
    std::string nextResponseId() const;

    Catalogue catalogue_;
    std::vector<servicejson::Json> images_; // of catalogue_.items, by index
    std::unique_ptr<httplib::Server> http_;
    std::thread listener_;
    int port_ = 0;
    std::string baseUrl_;
    mutable std::atomic<std::uint64_t> responseCount_{0};

    // Guarded by mutex_: the pending faults, the request log and the stop signal that cuts
    // delays short.
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    std::deque<Fault> apiFaults_;
    std::deque<Fault> mediaFaults_;
    std::vector<LoggedRequest> apiRequests_;
    bool isStopping_ = false;
};

} // namespace catalogue
