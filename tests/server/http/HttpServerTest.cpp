/*
 * Two layers are tested here. The wire functions are fed tables of literal text and compared field
 * by field, without a socket. The server is driven through real loopback connections: a fixture
 * runs it on its own thread with an echoing handler, while the test thread plays the clients.
 * Deadlines hang on a clock that the tests move by hand, so no test waits for real seconds to
 * pass. Since client and server run concurrently, a test must know that the server has read or
 * accepted something before it moves that clock; a round trip on a second connection or a wait on
 * the open count provides this.
 */
#include "server/http/HttpServer.h"
#include "server/http/HttpWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::http {
namespace {

using namespace std::chrono_literals;
using wire::HeadResult;

// ---------- reading heads ----------

struct HeadCase {
    const char* name;
    std::string data;
    HeadResult result;
    // The last three fields are compared only for rows that expect Complete, so refused rows stop
    // after the result and leave these defaults.
    std::string path = {};
    std::size_t length = 0;
    bool keepAlive = true;
};

// Each row is parsed on its own with a head limit of 128 bytes. The two "too large" rows carry 200
// filler bytes; the second has no closing blank line, so it also shows that an endless head is
// refused instead of being reported as Incomplete for ever.
TEST(HttpWire, ReadsRequestHeadsAndRefusesWhatItCannotServe) {
    const std::vector<HeadCase> cases = {
        {"get", "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n", HeadResult::Complete, "/healthz", 0, true},
        {"post with body", "POST /v1/a HTTP/1.1\r\ncontent-length: 5\r\n\r\nhello", HeadResult::Complete,
         "/v1/a", 5, true},
        {"query dropped", "GET /v1/b?x=1 HTTP/1.1\r\n\r\n", HeadResult::Complete, "/v1/b", 0, true},
        {"close", "GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", HeadResult::Complete, "/", 0, false},
        {"1.0 closes", "GET / HTTP/1.0\r\n\r\n", HeadResult::Complete, "/", 0, false},
        {"1.0 keep-alive", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", HeadResult::Complete, "/", 0,
         true},
        {"leading blank line", "\r\nGET /x HTTP/1.1\r\n\r\n", HeadResult::Complete, "/x", 0, true},
        {"incomplete", "GET /healthz HTTP/1.1\r\nHost:", HeadResult::Incomplete},
        {"chunked", "POST /v1/a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", HeadResult::Chunked},
        {"bad length", "POST /v1/a HTTP/1.1\r\nContent-Length: 5x\r\n\r\n", HeadResult::Malformed},
        {"negative length", "POST /v1/a HTTP/1.1\r\nContent-Length: -1\r\n\r\n", HeadResult::Malformed},
        {"two lengths", "POST /v1/a HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
         HeadResult::Malformed},
        {"no version", "GET /\r\n\r\n", HeadResult::Malformed},
        {"bad version", "GET / HTTP/2.0\r\n\r\n", HeadResult::Malformed},
        {"relative target", "GET healthz HTTP/1.1\r\n\r\n", HeadResult::Malformed},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", HeadResult::Malformed},
        {"too large", "GET / HTTP/1.1\r\nX: " + std::string(200, 'a') + "\r\n\r\n", HeadResult::TooLarge},
        {"too large unfinished", "GET / HTTP/1.1\r\nX: " + std::string(200, 'a'), HeadResult::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh head for each row, so no field left by an earlier row can make a later one pass.
        wire::ParsedHead head;
        ASSERT_EQ(wire::ParseHead(c.data, 128, head), c.result);
        if (c.result != HeadResult::Complete) continue;
        EXPECT_EQ(head.path, c.path);
        EXPECT_EQ(head.contentLength, c.length);
        EXPECT_EQ(head.keepAlive, c.keepAlive);
        // The head size must include everything before the body, even a leading blank line. For
        // "post with body" that is 42 bytes of head plus 5 of body, the 47 bytes of the row. An
        // error here would make the next pipelined request start at the wrong byte.
        EXPECT_EQ(head.headerBytes + head.contentLength, c.data.size());
    }
}

// Ports 0 and 65535 are the accepted ends of the range, and 65536 and -1 fall just outside it. An
// IPv6 host keeps its brackets in the result.
TEST(HttpWire, SplitsHostAndPortAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"[::1]:0", true, "[::1]", 0},
        {"localhost:65535", true, "localhost", 65535},
        {":80", false, "", 0},
        {"host:", false, "", 0},
        {"host", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:-1", false, "", 0},
        {"host:80x", false, "", 0},
        {"host: 80", false, "", 0},
    };
    for (const auto& c : cases) {
        // Values that no row yields, so the else branch can tell that a refused text left both
        // outputs untouched.
        std::string host = "unchanged";
        int port = -7;
        EXPECT_EQ(SplitHostPort(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(host, "unchanged") << c.text;
            EXPECT_EQ(port, -7) << c.text;
        }
    }
}

// Header names match in any letter case, and blanks around a value are stripped: "  Bearer abc "
// is read as "Bearer abc".
TEST(HttpWire, TakesTheHeadersTheServiceNeeds) {
    wire::ParsedHead head;
    std::string data =
        "POST /v1/x HTTP/1.1\r\nauthorization:  Bearer abc \r\nIDEMPOTENCY-KEY: k1\r\nExpect: "
        "100-continue\r\n\r\n";
    ASSERT_EQ(wire::ParseHead(data, 1024, head), HeadResult::Complete);
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.authorization, "Bearer abc");
    EXPECT_EQ(head.idempotencyKey, "k1");
    EXPECT_TRUE(head.expectContinue);
}

// ---------- the server over real sockets ----------

// A blocking client socket whose reads give up after a few seconds, so a broken server fails the
// test instead of hanging it.
class Conn {
public:
    // A failed socket or connect is not reported here but kept for ok(). Success means only that
    // the kernel finished the handshake; the server may not have accepted the connection yet.
    explicit Conn(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Conn() {
        if (fd_ >= 0) close(fd_);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    // Vectors of connections move their elements as they grow. The source gives up its descriptor,
    // otherwise its destructor would close the socket that the new object now uses.
    Conn(Conn&& o) noexcept : fd_(o.fd_), ok_(o.ok_), buffer_(std::move(o.buffer_)) { o.fd_ = -1; }

    bool ok() const { return ok_; }
    bool Send(const std::string& s) {
        // MSG_NOSIGNAL turns a write to a connection closed by the server into an error; without
        // it SIGPIPE could end the whole test process. A partly sent string counts as failure too.
        return send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
    }

    // One whole reply ("" when the connection closed or nothing came in time).
    std::string Reply() {
        for (;;) {
            auto end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                auto at = buffer_.find("Content-Length: ");
                // The text "Content-Length: " is 16 characters long, and stoul stops at the line
                // end after the digits. A reply without the header is taken to have no body.
                std::size_t length = at == std::string::npos ? 0 : std::stoul(buffer_.substr(at + 16));
                // The 4 is the blank line's "\r\n\r\n". With the head ending at offset 60 and a
                // length of 5, the reply is whole at 69 bytes; whatever follows stays buffered as
                // the start of the next pipelined reply.
                if (buffer_.size() >= end + 4 + length) {
                    std::string reply = buffer_.substr(0, end + 4 + length);
                    buffer_.erase(0, end + 4 + length);
                    return reply;
                }
            }
            if (!ReadSome()) return "";
        }
    }
    // True when the server closed the connection (after any bytes still buffered).
    bool Closed() {
        // Reads until nothing more comes. Only eof_ tells a closed connection from one that merely
        // stayed quiet: in the second case the call takes five seconds and returns false.
        while (ReadSome()) {
        }
        return eof_;
    }

private:
    bool ReadSome() {
        pollfd p{fd_, POLLIN, 0};
        // Zero is the five second timeout and a negative value an error; both leave eof_ alone, so
        // Closed() does not mistake them for a close.
        if (poll(&p, 1, 5000) <= 0) return false;
        char chunk[4096];
        ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        // A receive error such as a reset counts as closed, just like an orderly end of stream.
        if (n <= 0) {
            eof_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    int fd_ = -1;
    bool ok_ = false;
    bool eof_ = false;
    std::string buffer_;
};

// In "HTTP/1.1 200 OK" the code starts at offset 9. An empty reply, meaning a close or a timeout,
// gives 0, which matches no expected status.
int StatusOf(const std::string& reply) {
    return reply.size() > 12 ? std::stoi(reply.substr(9, 3)) : 0;
}
// The reply must hold a complete head. On an empty string the offset wraps round to 3 and substr
// throws std::out_of_range.
std::string BodyOf(const std::string& reply) {
    return reply.substr(reply.find("\r\n\r\n") + 4);
}

// The extra text goes in front of the closing blank line, so it must consist of whole header
// lines, each with its own "\r\n".
std::string Get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: t\r\n" + extra + "\r\n";
}

// The handler echoes path, body and peer address as JSON, which lets a test see from the reply
// which request was served and what the server read of it.
class ServerFixture : public ::testing::Test {
protected:
    void Start(HttpServerLimits limits = {}) {
        // Overrides whatever worker count the caller's limits hold.
        limits.workers = 2;
        server_ = std::make_unique<HttpServer>(
            limits,
            [](const HttpRequest& r) {
                return HttpReply{200, "{\"path\":\"" + r.path + "\",\"body\":\"" + r.body + "\",\"from\":\"" +
                                          r.remoteAddress + "\"}"};
            },
            [this] { return HttpServer::Clock::time_point(std::chrono::milliseconds(nowMs_.load())); });
        // Port 0 lets the system pick a free port, so parallel test runs do not collide; clients
        // use the number that Bind returns.
        port_ = server_->Bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_->Run(); });
        while (!server_->IsRunning()) std::this_thread::yield();
    }
    void TearDown() override {
        // A test that skips before Start has no server and no thread to join.
        if (!server_) return;
        // Stop must come first, since join waits for Run to return. The thread must be joined
        // before the fixture goes, because destroying a joinable std::thread terminates the
        // process.
        server_->Stop();
        thread_.join();
    }
    void Advance(std::chrono::milliseconds d) {
        // The clock moves before the check, so deadlines are judged against the new time.
        nowMs_ += d.count();
        server_->CheckDeadlinesNow();
    }
    // A round trip on a fresh connection: everything sent before it has been read by the server.
    void Barrier() {
        // The probe is itself a request, so the tests that compare the request count do without
        // it.
        Conn probe(port_);
        ASSERT_TRUE(probe.Send(Get("/barrier", "Connection: close\r\n")));
        ASSERT_EQ(StatusOf(probe.Reply()), 200);
    }
    void WaitOpen(std::uint64_t n) {
        // A client's connect can return before the server has accepted it, so the count is polled.
        // The bounded loop makes a count that never arrives fail the test instead of hanging it.
        for (int i = 0; i < 100000 && server_->stats().open.load() != n; ++i) std::this_thread::yield();
        ASSERT_EQ(server_->stats().open.load(), n);
    }

    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
    // Atomic because the server reads it through the clock callback on its own thread while the
    // test advances it.
    std::atomic<std::int64_t> nowMs_{1'000'000};
    int port_ = 0;
};

TEST_F(ServerFixture, KeepsAConnectionAliveAndAnswersPipelinedRequestsInOrder) {
    Start();
    Conn c(port_);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c.Send(Get("/one")));
    std::string first = c.Reply();
    EXPECT_EQ(StatusOf(first), 200);
    EXPECT_NE(first.find("Connection: keep-alive"), std::string::npos);
    EXPECT_EQ(BodyOf(first), R"({"path":"/one","body":"","from":"127.0.0.1"})");

    // Three requests in a single write. The POST's three body bytes are directly followed by the
    // next request line, so a miscounted body would spoil "/four".
    ASSERT_TRUE(c.Send(Get("/two") + "POST /three HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc" +
                       Get("/four", "Connection: close\r\n")));
    EXPECT_NE(BodyOf(c.Reply()).find("/two"), std::string::npos);
    EXPECT_EQ(BodyOf(c.Reply()), R"({"path":"/three","body":"abc","from":"127.0.0.1"})");
    EXPECT_NE(BodyOf(c.Reply()).find("/four"), std::string::npos);
    EXPECT_TRUE(c.Closed());
    EXPECT_EQ(server_->stats().requests.load(), 4u);
}

TEST_F(ServerFixture, ABodyArrivingInPiecesIsServedWhole) {
    Start();
    Conn c(port_);
    ASSERT_TRUE(c.Send("POST /v1/x HTTP/1.1\r\nContent-Length: 6\r\n\r\nabc"));
    // Makes the server read the first half by itself. Without the round trip both halves could
    // arrive in one read and the waiting state would go untested.
    Barrier();
    ASSERT_TRUE(c.Send("def"));
    EXPECT_EQ(BodyOf(c.Reply()), R"({"path":"/v1/x","body":"abcdef","from":"127.0.0.1"})");
}

// Each bad request gets its own connection. The 413 case declares 11 bytes against a limit of 10
// and sends none of them, so the refusal has to come from the head alone.
TEST_F(ServerFixture, RefusesBadRequestsWithAJsonErrorAndCloses) {
    HttpServerLimits limits;
    limits.maxBodyBytes = 10;
    limits.maxHeaderBytes = 256;
    Start(limits);
    struct Case {
        std::string request;
        int status;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"POST /v1/x HTTP/1.1\r\nContent-Length: 11\r\n\r\n", 413, "BODY_TOO_LARGE"},
        {"POST /v1/x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411, "LENGTH_REQUIRED"},
        {"BROKEN\r\n\r\n", 400, "BAD_REQUEST"},
        {"GET / HTTP/1.1\r\nX: " + std::string(300, 'a'), 431, "HEADERS_TOO_LARGE"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.code);
        Conn c(port_);
        ASSERT_TRUE(c.Send(k.request));
        std::string reply = c.Reply();
        EXPECT_EQ(StatusOf(reply), k.status);
        EXPECT_NE(BodyOf(reply).find(k.code), std::string::npos);
        EXPECT_TRUE(c.Closed());
    }
    // Refused requests are expected to count only as bad ones, never as served.
    EXPECT_EQ(server_->stats().requests.load(), 0u);
    EXPECT_EQ(server_->stats().badRequests.load(), cases.size());
}

// The deadline runs from the start of a request, not from its latest byte. Each connection sends
// one more header line a second for nine seconds; the tenth second still brings a 408.
TEST_F(ServerFixture, TricklingBytesCannotExtendTheRequestDeadline) {
    HttpServerLimits limits;
    limits.requestDeadline = 10s;
    Start(limits);
    std::vector<Conn> trickle;
    for (int i = 0; i < 64; ++i) {
        trickle.emplace_back(port_);
        ASSERT_TRUE(trickle.back().Send("GET /slow HTTP/1.1\r\n"));
    }
    // All 64 requests must have started by the server's clock before it moves, or some deadlines
    // would begin later and miss the final step.
    Barrier();
    for (int second = 1; second <= 9; ++second) {
        Advance(1s);
        for (auto& c : trickle) ASSERT_TRUE(c.Send("X-A: b\r\n"));
        Barrier();  // others are served while the trickle goes on
    }
    Advance(1s);
    for (auto& c : trickle) {
        ASSERT_EQ(StatusOf(c.Reply()), 408);
        EXPECT_TRUE(c.Closed());
    }
    EXPECT_EQ(server_->stats().timedOut.load(), 64u);
}

TEST_F(ServerFixture, SilentAndIdleConnectionsAreClosedOnTheirDeadlines) {
    HttpServerLimits limits;
    limits.requestDeadline = 10s;
    limits.idleTimeout = 60s;
    Start(limits);
    Conn silent(port_);
    Conn kept(port_);
    ASSERT_TRUE(kept.Send(Get("/first")));
    ASSERT_EQ(StatusOf(kept.Reply()), 200);
    Barrier();  // the server has marked `kept` idle (it does so just after writing the reply)
    // Waits until the barrier's own connection is gone and just `silent` and `kept` remain.
    WaitOpen(2);

    // Ten seconds reach the request deadline of `silent`, while `kept` is only ten seconds into
    // its sixty idle ones.
    Advance(10s);
    EXPECT_TRUE(silent.Closed());  // never sent a byte: the request deadline applies
    Advance(49s);
    ASSERT_TRUE(kept.Send(Get("/again")));  // 59 s idle: still open
    ASSERT_EQ(StatusOf(kept.Reply()), 200);
    Barrier();
    // The idle time counts anew from the second reply, so a full sixty seconds are passed here.
    Advance(60s);
    EXPECT_TRUE(kept.Closed());
}

TEST_F(ServerFixture, AtTheConnectionCapTheLongestIdleMakesRoom) {
    HttpServerLimits limits;
    limits.maxConnections = 3;
    Start(limits);
    Conn oldest(port_);
    // The server must accept the first connection before the clock moves; otherwise all three
    // could carry the same time and none would be the longest idle.
    WaitOpen(1);
    Advance(1s);
    Conn second(port_);
    Conn third(port_);
    // Fills the cap of 3 before the newcomer connects, so its arrival is what forces a connection
    // out.
    WaitOpen(3);
    Conn newcomer(port_);
    ASSERT_TRUE(newcomer.Send(Get("/new")));
    EXPECT_EQ(StatusOf(newcomer.Reply()), 200);
    EXPECT_TRUE(oldest.Closed());
    EXPECT_EQ(server_->stats().evicted.load(), 1u);
    ASSERT_TRUE(second.Send(Get("/second")));
    EXPECT_EQ(StatusOf(second.Reply()), 200);
}

TEST_F(ServerFixture, AThousandClientsWithRequestsInFlightAreAllAnswered) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Both ends of each connection live in this process: 1,000 clients take 2,000 descriptors, and
    // the rest is headroom. The hard limit is checked because a process can raise its soft limit
    // no further than that.
    if (files.rlim_max < 2200) GTEST_SKIP() << "needs 2,200 open files, the limit is " << files.rlim_max;
    Start();  // Bind raised this process's own limit
    std::vector<Conn> clients;
    clients.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        clients.emplace_back(port_);
        ASSERT_TRUE(clients.back().ok()) << i;
    }
    // Every request is sent before the first reply is read, so all of them are outstanding
    // together.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(clients[i].Send(Get("/c" + std::to_string(i))));
    for (int i = 0; i < 1000; ++i) {
        std::string reply = clients[i].Reply();
        ASSERT_EQ(StatusOf(reply), 200) << i;
        // The closing quote keeps "/c1" from matching a reply meant for "/c10".
        ASSERT_NE(BodyOf(reply).find("/c" + std::to_string(i) + "\""), std::string::npos);
    }
    EXPECT_EQ(server_->stats().requests.load(), 1000u);
}

// Requests answered later from another thread: parked, they hold no worker (one serves fifty),
// each reply reaches its own connection whatever the order, a pipelined request waits for the
// reply before it, a second answer is dropped, and an answer after the server is gone is harmless.
TEST(HttpServerAsync, ParkedRequestsHoldNoWorkerAndAnswersFindTheirConnections) {
    // Guards `parked`, which the handler fills on the server's side while the test and the
    // answering thread read it.
    std::mutex mutex;
    std::vector<std::pair<std::string, HttpServer::Respond>> parked;
    HttpServerLimits limits;
    limits.workers = 1;
    auto server = std::make_unique<HttpServer>(
        limits, HttpServer::AsyncHandler([&](HttpRequest&& r, HttpServer::Respond respond) {
            std::lock_guard lock(mutex);
            // Keeping the respond function lets the handler return without an answer, which frees
            // the only worker for the next request.
            parked.emplace_back(r.path, std::move(respond));
        }));
    const int port = server->Bind("127.0.0.1", 0);
    std::thread loop([&] { server->Run(); });
    auto parkedCount = [&] {
        std::lock_guard lock(mutex);
        return parked.size();
    };
    auto waitParked = [&](std::size_t n) {
        for (int i = 0; i < 2'000'000 && parkedCount() < n; ++i) std::this_thread::yield();
        // Compares for equality, so one request too many fails as well as one too few.
        ASSERT_EQ(parkedCount(), n);
    };

    constexpr int kClients = 50;
    std::vector<Conn> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(port);
        ASSERT_TRUE(clients.back().Send(Get("/c" + std::to_string(i))));
    }
    // Goes out on a connection whose first request is still unanswered, so it must not be among
    // the fifty parked ones.
    ASSERT_TRUE(clients[0].Send(Get("/pipelined")));
    waitParked(kClients);
    std::thread answerer([&] {
        // Held for the whole loop. Answering "/c0" lets "/pipelined" reach the handler, which then
        // waits for the lock until clear() is done; otherwise clear() could throw that new entry
        // away.
        std::lock_guard lock(mutex);
        for (auto it = parked.rbegin(); it != parked.rend(); ++it) {
            it->second({200, "{\"path\":\"" + it->first + "\"}"});
            it->second({500, "{}"});  // dropped
        }
        parked.clear();
    });
    answerer.join();
    for (int i = 0; i < kClients; ++i) {
        std::string reply = clients[i].Reply();
        ASSERT_EQ(StatusOf(reply), 200) << i;
        EXPECT_EQ(BodyOf(reply), "{\"path\":\"/c" + std::to_string(i) + "\"}");
    }
    waitParked(1);  // the pipelined request reached the handler only after its predecessor's reply
    HttpServer::Respond late;
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(parked[0].first, "/pipelined");
        late = std::move(parked[0].second);
    }
    server->Stop();
    // Run has to return before the server is destroyed, since the loop thread is still inside it.
    loop.join();
    server.reset();
    late({200, "{}"});
}

TEST(HttpServerLifecycle, StopBeforeRunReturnsAtOnce) {
    HttpServer server({}, [](const HttpRequest&) { return HttpReply{}; });
    server.Bind("127.0.0.1", 0);
    server.Stop();
    // Called on the test's own thread, so a forgotten Stop would block here for good.
    server.Run();
    EXPECT_FALSE(server.IsRunning());
}

}  // namespace
}  // namespace kestrel::http
