#pragma once
#include "server/http/HttpExchange.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrel::http {

// Splits "HOST:PORT" (the port 0..65535, the host not empty); false when it is not that.
bool SplitHostPort(const std::string& text, std::string& host, int& port);

struct HttpServerLimits {
    std::size_t maxHeaderBytes = 16 * 1024;  // request line and headers
    std::size_t maxBodyBytes = 16 * 1024;
    // From a request's first byte to its last: a client trickling bytes cannot extend it.
    std::chrono::milliseconds requestDeadline{10'000};
    // A kept-alive connection waiting for its next request.
    std::chrono::milliseconds idleTimeout{60'000};
    std::chrono::milliseconds writeTimeout{10'000};
    // Open connections at most; at the cap the connection idle longest makes room for a new one.
    std::size_t maxConnections = 20'000;
    int workers = 8;
    // SO_REUSEPORT: other processes may listen on the same port; the kernel spreads new connections.
    bool reusePort = false;
};

// Counters since start; read from any thread.
struct HttpServerStats {
    std::atomic<std::uint64_t> accepted{0};
    std::atomic<std::uint64_t> requests{0};
    std::atomic<std::uint64_t> timedOut{0};     // closed at a request, idle or write deadline
    std::atomic<std::uint64_t> evicted{0};      // idle connections closed to make room at the cap
    std::atomic<std::uint64_t> refused{0};      // new connections closed at the cap with nothing to evict
    std::atomic<std::uint64_t> badRequests{0};  // malformed, too large or unsupported requests
    std::atomic<std::uint64_t> open{0};
};

// An HTTP/1.1 server for small JSON requests: one event thread (epoll) owns every connection and
// does all reading and writing, so a slow or idle client costs a file descriptor and a few bytes
// and never a thread; complete requests go to a pool of workers that run the handler. Keep-alive
// and pipelining are supported; bodies need Content-Length (chunked bodies are refused with 411).
// A handler either returns its reply (Handler) or answers later through a Respond it may keep and
// call from any thread (AsyncHandler): a request that waits for something else (a database
// commit) then holds no worker while it waits.
class HttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    // Answers one request: call it once, from any thread, also after the server stopped (the
    // reply is then dropped). A handler that throws before calling it is answered with a 500.
    using Respond = std::function<void(HttpReply)>;
    using AsyncHandler = std::function<void(HttpRequest&&, Respond)>;
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // `now` replaces the steady clock for deadlines (tests); empty = the steady clock.
    HttpServer(HttpServerLimits limits, Handler handler, Now now = {});
    HttpServer(HttpServerLimits limits, AsyncHandler handler, Now now = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds host:port (0 = a free port), returns the port; throws std::runtime_error on failure.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); call after Bind(). Returns at once if Stop() came first.
    void Run();
    // Safe from any thread, before or during Run().
    void Stop();
    bool IsRunning() const;
    // Makes the event thread check every deadline at once (with an injected clock).
    void CheckDeadlinesNow();

    const HttpServerStats& stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kestrel::http
