/*
 * Serves HTTP/1.1 with one event thread, which runs the epoll loop and owns the connections, and a
 * pool of workers that run the handler. A request is gathered and parsed on the event thread,
 * queued as a Job, answered by a worker through a Respond, and comes back through the Outbox to be
 * written. Workers know a connection only by its id, so the connection map needs no lock; the job
 * queue and the outbox each have their own. Bind must come before Run, which blocks until Stop is
 * called from elsewhere.
 */
#include "server/http/HttpServer.h"

#include "server/http/HttpWire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kestrel::http {

// Splits at the last colon, so "::1:80" gives host "::1" and port 80. On failure host and port are
// left as they were.
bool SplitHostPort(const std::string& text, std::string& host, int& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    int value = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // Requiring the number to end at the end of the text refuses "80x". Port 0 passes, and Bind
    // then lets the system choose.
    if (ec != std::errc{} || end != last || value < 0 || value > 65535) return false;
    host = text.substr(0, colon);
    port = value;
    return true;
}

namespace {

// Events carry a 64-bit tag. These two are reserved, and connection ids count up from 2, so one
// number tells the sources apart.
constexpr std::uint64_t kListenTag = 0;
constexpr std::uint64_t kWakeTag = 1;
constexpr auto kSweepEvery = std::chrono::milliseconds(100);

// Fresh has sent nothing yet, Idle waits between requests, Reading holds part of a request,
// Working waits for a worker's reply and Writing is sending it. Sweep picks the time limit by
// phase, and only Fresh and Idle connections may be evicted.
enum class Phase { Fresh, Idle, Reading, Working, Writing };

struct Connection {
    int fd = -1;
    std::string peer;
    Phase phase = Phase::Fresh;
    HttpServer::Clock::time_point since;  // when the current phase began
    std::string in;
    std::string out;
    std::size_t outSent = 0;
    bool closeAfterWrite = false;
    bool continueSent = false;
    std::uint32_t events = 0;  // what epoll watches now
};

struct Job {
    std::uint64_t id;
    HttpRequest request;
    bool keepAlive;
};

struct Done {
    std::uint64_t id;
    std::string bytes;
    bool close;
};

// Where finished replies wait for the event thread, and the descriptor that wakes it. Shared with
// every pending Respond, so a reply that comes after the server is gone finds somewhere to go.
struct Outbox {
    int wakeFd = -1;
    std::mutex mutex;
    std::vector<Done> done;

    Outbox() {
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd < 0) throw std::runtime_error("cannot create the server's event queue");
    }
    ~Outbox() { close(wakeFd); }
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // The write adds to the eventfd's counter. It can only be refused for a full counter, which
    // means a wake is already pending, so the result is not needed.
    void Wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wakeFd, &one, sizeof one);
    }
    // May be called from any thread. Only the reply that finds the list empty wakes the event
    // thread; this relies on TakeFinished emptying the whole list at once.
    void Post(Done d) {
        bool first = false;
        {
            std::lock_guard lock(mutex);
            first = done.empty();
            done.push_back(std::move(d));
        }
        if (first) Wake();  // a wake already pending collects this one too
    }
};

// An address family other than IPv4 or IPv6 gives an empty string.
std::string PeerOf(const sockaddr_storage& addr) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
    } else if (addr.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
    }
    return text;
}

// Lets one process hold as many connections as the system allows it.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

struct HttpServer::Impl {
    HttpServerLimits limits;
    AsyncHandler handler;
    Now now;
    HttpServerStats stats;

    int listenFd = -1;
    int epollFd = -1;
    std::shared_ptr<Outbox> outbox = std::make_shared<Outbox>();
    // Initialised from outbox, so it must stay declared after it.
    int wakeFd = outbox->wakeFd;
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::atomic<bool> sweepRequested{false};

    std::unordered_map<std::uint64_t, Connection> connections;  // event thread only
    // Ids are not reused, unlike descriptors, so a late reply to a closed connection cannot reach
    // a newer client that got the same descriptor.
    std::uint64_t nextId = 2;

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<Job> jobs;
    // Guarded by jobsMutex, like the queue.
    bool workersStop = false;

    Impl(HttpServerLimits l, AsyncHandler h, Now n) : limits(l), handler(std::move(h)), now(std::move(n)) {
        if (!now) now = [] { return Clock::now(); };
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        if (epollFd < 0) throw std::runtime_error("cannot create the server's event queue");
        Watch(wakeFd, kWakeTag, EPOLLIN, EPOLL_CTL_ADD);
    }

    // The wake descriptor is not closed here: it belongs to the Outbox, which a pending Respond
    // may keep alive longer than this object.
    ~Impl() {
        for (auto& [id, c] : connections) close(c.fd);
        if (listenFd >= 0) close(listenFd);
        if (epollFd >= 0) close(epollFd);
    }

    void Watch(int fd, std::uint64_t tag, std::uint32_t events, int op) {
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = tag;
        epoll_ctl(epollFd, op, fd, &ev);
    }

    void Wake() { outbox->Wake(); }

    void SetEvents(std::uint64_t id, Connection& c, std::uint32_t events) {
        if (c.events == events) return;
        c.events = events;
        Watch(c.fd, id, events, EPOLL_CTL_MOD);
    }

    // ----- workers -----

    void WorkerLoop() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(jobsMutex);
                jobsReady.wait(lock, [&] { return workersStop || !jobs.empty(); });
                // Reached with an empty queue only when stopping, so jobs already queued are still
                // run before the worker leaves.
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Shared by every copy of respond. If a handler answers and then throws, the 500 below
            // is dropped instead of becoming a second reply.
            auto answered = std::make_shared<std::atomic<bool>>(false);
            // Holds the outbox and plain values, not this object, so a handler may keep it and
            // answer later from another thread.
            Respond respond = [box = outbox, id = job.id, keepAlive = job.keepAlive,
                               answered](HttpReply reply) {
                if (answered->exchange(true)) return;  // answered once only
                box->Post(
                    {id, wire::Response(reply.status, reply.body, keepAlive, reply.contentType), !keepAlive});
            };
            try {
                handler(std::move(job.request), respond);
            } catch (...) {
                respond({500, R"({"error":{"code":"INTERNAL","message":"internal error"}})"});
            }
        }
    }

    // ----- event thread -----

    void Accept() {
        // Takes every waiting connection in one go, until accept4 reports that none is left.
        for (;;) {
            sockaddr_storage addr{};
            socklen_t len = sizeof addr;
            int fd =
                accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;  // EAGAIN, or out of descriptors: try again at the next event
            }
            // At the limit, the connection that has waited longest without a request makes room.
            // If all are busy with requests, the newcomer is closed instead.
            if (connections.size() >= limits.maxConnections && !EvictLongestIdle()) {
                ++stats.refused;
                close(fd);
                continue;
            }
            int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            std::uint64_t id = nextId++;
            Connection& c = connections[id];
            c.fd = fd;
            c.peer = PeerOf(addr);
            c.since = now();
            c.events = EPOLLIN | EPOLLRDHUP;
            Watch(fd, id, c.events, EPOLL_CTL_ADD);
            ++stats.accepted;
            stats.open = connections.size();
        }
    }

    // Scans all connections for the earliest start among Fresh and Idle ones: of two idle since 10
    // s and 40 s on the clock, the one from 10 s goes. Returns false when there is no candidate.
    bool EvictLongestIdle() {
        auto oldest = connections.end();
        for (auto it = connections.begin(); it != connections.end(); ++it) {
            Phase p = it->second.phase;
            if ((p == Phase::Idle || p == Phase::Fresh) &&
                (oldest == connections.end() || it->second.since < oldest->second.since)) {
                oldest = it;
            }
        }
        if (oldest == connections.end()) return false;
        ++stats.evicted;
        Close(oldest);
        return true;
    }

    // Closing the descriptor also takes it out of epoll. Events for this id already fetched in the
    // current batch are harmless, since handlers look the id up again. The iterator and references
    // to the connection are dead afterwards.
    void Close(std::unordered_map<std::uint64_t, Connection>::iterator it) {
        close(it->second.fd);
        connections.erase(it);
        stats.open = connections.size();
    }

    void Close(std::uint64_t id) {
        auto it = connections.find(id);
        if (it != connections.end()) Close(it);
    }

    void OnReadable(std::uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = it->second;
        char buffer[16 * 1024];
        for (;;) {
            ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                // The clock starts at the first byte and is not restarted by later ones, so a
                // client that trickles its request still meets requestDeadline.
                if (c.phase == Phase::Fresh || c.phase == Phase::Idle) {
                    c.phase = Phase::Reading;
                    c.since = now();
                }
                c.in.append(buffer, static_cast<std::size_t>(n));
                // Stops one peer from growing the buffer without end; it can exceed the sum by at
                // most one 16 KiB read.
                if (c.in.size() > limits.maxHeaderBytes + limits.maxBodyBytes) break;  // parse refuses it
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0 && errno == EINTR) continue;
            Close(it);  // the peer hung up or the socket failed
            return;
        }
        Parse(id, c);
    }

    // Always closes after the reply, because once a request is refused the start of the next one
    // in the buffer is unknown. Send may erase the connection, so c must not be used after this.
    void Refuse(std::uint64_t id, Connection& c, int status, const char* code, const char* message) {
        ++stats.badRequests;
        c.in.clear();
        Send(id, c, wire::Response(status, wire::ErrorBody(code, message), false), true);
    }

    // Runs after every read and starts over from the front of the buffer, so an incomplete request
    // needs no saved parser state. The phase test keeps a connection to one request at a time.
    void Parse(std::uint64_t id, Connection& c) {
        if (c.phase != Phase::Reading) return;
        wire::ParsedHead head;
        auto result = wire::ParseHead(c.in, limits.maxHeaderBytes, head);
        switch (result) {
            case wire::HeadResult::Incomplete:
                return;
            case wire::HeadResult::TooLarge:
                return Refuse(id, c, 431, "HEADERS_TOO_LARGE", "the request headers are too large");
            case wire::HeadResult::Malformed:
                return Refuse(id, c, 400, "BAD_REQUEST", "the request could not be read");
            case wire::HeadResult::Chunked:
                return Refuse(id, c, 411, "LENGTH_REQUIRED", "the request body needs a Content-Length");
            case wire::HeadResult::Complete:
                break;
        }
        // Decided from the declared length alone, before waiting for any of the body.
        if (head.contentLength > limits.maxBodyBytes) {
            return Refuse(id, c, 413, "BODY_TOO_LARGE", "the request body is too large");
        }
        // With 120 header bytes and a length of 30, 150 bytes are needed; at 140 this returns and
        // the next read tries again.
        if (c.in.size() < head.headerBytes + head.contentLength) {
            // The client is holding its body back until told to go on. The flag limits this to one
            // reply per request, however many reads it takes.
            if (head.expectContinue && !c.continueSent) {
                c.continueSent = true;
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
            }
            return;
        }
        Job job;
        job.id = id;
        job.keepAlive = head.keepAlive;
        job.request.method = std::move(head.method);
        job.request.path = std::move(head.path);
        job.request.authorization = std::move(head.authorization);
        job.request.idempotencyKey = std::move(head.idempotencyKey);
        job.request.remoteAddress = c.peer;
        job.request.body = c.in.substr(head.headerBytes, head.contentLength);
        // Removes only this request: if 200 bytes were buffered and it used 150, the other 50 stay
        // as the start of the next one.
        c.in.erase(0, head.headerBytes + head.contentLength);
        c.continueSent = false;
        c.phase = Phase::Working;
        // Even with an empty mask epoll reports hang-ups and errors, which is how Loop learns that
        // a working connection has failed.
        SetEvents(id, c, 0);  // nothing more is read until the reply is out
        ++stats.requests;
        {
            std::lock_guard lock(jobsMutex);
            jobs.push_back(std::move(job));
        }
        jobsReady.notify_one();
    }

    // Starts the reply and tries to write it at once. Flush may close the connection, so callers
    // must not touch c afterwards.
    void Send(std::uint64_t id, Connection& c, std::string bytes, bool closeAfter) {
        c.out = std::move(bytes);
        c.outSent = 0;
        c.closeAfterWrite = closeAfter;
        c.phase = Phase::Writing;
        c.since = now();
        Flush(id);
    }

    void Flush(std::uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = it->second;
        while (c.outSent < c.out.size()) {
            ssize_t n = send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
            if (n > 0) {
                c.outSent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The socket buffer is full; Loop calls Flush again when there is room, and
                // outSent marks where to go on. The phase start stays the same, so writeTimeout
                // covers the whole reply.
                SetEvents(id, c, EPOLLOUT);
                return;
            }
            Close(it);
            return;
        }
        if (c.closeAfterWrite) {
            Close(it);
            return;
        }
        c.out.clear();
        c.outSent = 0;
        c.phase = c.in.empty() ? Phase::Idle : Phase::Reading;  // a pipelined request may be waiting
        c.since = now();
        SetEvents(id, c, EPOLLIN | EPOLLRDHUP);
        // Bytes already in the buffer raise no new event, so a pipelined request has to be looked
        // for here. On an Idle connection this returns at once.
        Parse(id, c);
    }

    void TakeFinished() {
        std::uint64_t count = 0;
        // The counter must be cleared before the list is taken. The other way round, a reply
        // posted in between would lose its wake, and later posts would not wake either because the
        // list is no longer empty.
        [[maybe_unused]] auto n = read(wakeFd, &count, sizeof count);
        std::vector<Done> finished;
        {
            std::lock_guard lock(outbox->mutex);
            finished.swap(outbox->done);
        }
        for (Done& d : finished) {
            auto it = connections.find(d.id);
            if (it == connections.end()) continue;  // the client went away meanwhile
            Send(d.id, it->second, std::move(d.bytes), d.close);
        }
    }

    // Ids are collected first and closed afterwards, since Close erases from the map this loop
    // walks.
    void Sweep() {
        const auto t = now();
        std::vector<std::uint64_t> expired;
        std::vector<std::uint64_t> late;
        for (auto& [id, c] : connections) {
            switch (c.phase) {
                case Phase::Fresh:
                    if (t - c.since >= limits.requestDeadline) expired.push_back(id);
                    break;
                case Phase::Idle:
                    if (t - c.since >= limits.idleTimeout) expired.push_back(id);
                    break;
                case Phase::Reading:
                    if (t - c.since >= limits.requestDeadline) late.push_back(id);
                    break;
                case Phase::Writing:
                    if (t - c.since >= limits.writeTimeout) expired.push_back(id);
                    break;
                // No limit applies while a handler is at work; the connection waits as long as the
                // reply takes.
                case Phase::Working:
                    break;
            }
        }
        for (auto id : expired) {
            ++stats.timedOut;
            Close(id);
        }
        for (auto id : late) {
            auto it = connections.find(id);
            if (it == connections.end()) continue;
            ++stats.timedOut;
            Connection& c = it->second;
            c.in.clear();
            // Told why, then closed even if the reply cannot be written at once.
            std::string reply = wire::Response(
                408, wire::ErrorBody("REQUEST_TIMEOUT", "the request took too long to arrive"), false);
            send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            Close(it);
        }
    }

    void Loop() {
        std::vector<std::thread> workers;
        // A setting of 0 or less still gives one worker, as otherwise no request would be
        // answered.
        for (int i = 0; i < std::max(1, limits.workers); ++i) workers.emplace_back([this] { WorkerLoop(); });
        running = true;
        auto lastSweep = Clock::now();
        epoll_event events[256];
        while (!stopping) {
            // Waits at most 100 ms, so sweeps go on without traffic. An interrupted wait returns
            // -1 and the loop below is skipped.
            int n = epoll_wait(epollFd, events, 256, static_cast<int>(kSweepEvery.count()));
            for (int i = 0; i < n; ++i) {
                std::uint64_t tag = events[i].data.u64;
                std::uint32_t what = events[i].events;
                if (tag == kListenTag) {
                    Accept();
                } else if (tag == kWakeTag) {
                    TakeFinished();
                } else if (what & EPOLLOUT) {
                    Flush(tag);
                } else if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                    auto it = connections.find(tag);
                    // An earlier event in the same batch may have closed this connection, for
                    // example by eviction.
                    if (it == connections.end()) continue;
                    if (it->second.phase == Phase::Working) {
                        // The socket failed while its request runs: the reply will find no one.
                        Close(it);
                        continue;
                    }
                    OnReadable(tag);
                }
            }
            // The interval uses the real clock, while Sweep measures ages with now, so sweeps
            // continue even if a supplied clock stands still.
            if (sweepRequested.exchange(false) || Clock::now() - lastSweep >= kSweepEvery) {
                lastSweep = Clock::now();
                Sweep();
            }
        }
        {
            // Set under the mutex so that a worker about to wait cannot miss both the flag and the
            // notification.
            std::lock_guard lock(jobsMutex);
            workersStop = true;
        }
        jobsReady.notify_all();
        for (auto& w : workers) w.join();
        running = false;
    }
};

HttpServer::HttpServer(HttpServerLimits limits, AsyncHandler handler, Now now)
    : impl_(std::make_unique<Impl>(limits, std::move(handler), std::move(now))) {}

// Wraps a plain handler so that its return value is sent from the worker that ran it; if it
// throws, WorkerLoop answers 500.
HttpServer::HttpServer(HttpServerLimits limits, Handler handler, Now now)
    : HttpServer(limits, AsyncHandler([handler = std::move(handler)](HttpRequest&& request, Respond respond) {
                     respond(handler(request));
                 }),
                 std::move(now)) {}

HttpServer::~HttpServer() {
    Stop();
}

// Tries each address the host resolves to and keeps the first that can be bound and listened on.
// Returns the real port, which differs from the argument when that is 0. An empty host means all
// interfaces.
int HttpServer::Bind(const std::string& host, int port) {
    RaiseOpenFileLimit();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        throw std::runtime_error("cannot listen on " + host + ":" + service + ": unknown address");
    }
    int fd = -1;
    std::string why = "no usable address";
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (impl_->limits.reusePort) setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) break;
        why = std::strerror(errno);
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0) throw std::runtime_error("cannot listen on " + host + ":" + service + ": " + why);
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
    int actual = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                             : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
    impl_->listenFd = fd;
    impl_->Watch(fd, kListenTag, EPOLLIN, EPOLL_CTL_ADD);
    return actual;
}

void HttpServer::Run() {
    if (impl_->listenFd < 0) throw std::runtime_error("HttpServer::Run before Bind");
    // A Stop that came before Run still counts. The flag is not cleared again, so a stopped server
    // cannot be restarted.
    if (impl_->stopping) return;
    impl_->Loop();
}

// Only asks: it returns without waiting for Loop to finish, so the thread inside Run must be
// joined before the server is destroyed.
void HttpServer::Stop() {
    impl_->stopping = true;
    impl_->Wake();
}

bool HttpServer::IsRunning() const {
    return impl_->running;
}

// Wakes the event thread to sweep now rather than at the next interval, which lets a change in a
// supplied clock take effect promptly.
void HttpServer::CheckDeadlinesNow() {
    impl_->sweepRequested = true;
    impl_->Wake();
}

const HttpServerStats& HttpServer::stats() const {
    return impl_->stats;
}

}  // namespace kestrel::http
