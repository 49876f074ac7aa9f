/*
 * Runs a BackendClient against a scripted HTTP server on the loopback address and checks requests,
 * replies and error codes. The client does its network work on its own thread and queues the
 * replies; callbacks run only inside DeliverReplies, on the thread that calls it. A test therefore
 * starts a call, waits until readyReplies shows the result, then delivers it, which Roundtrip does
 * in one go. Events need a session, so most tests sign in with AuthenticateDevice first.
 */
#include "platform/backend/BackendClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel::test {

namespace {
// Spins until `done` holds or the deadline passes; the client works on its own thread.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    // The steady clock keeps the limit right even if the system time is changed. The condition is
    // tested before the deadline, so one that already holds returns true at once.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// A scripted HTTP server on a free loopback port.
struct FakeServer {
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    // Filled by the server's threads, so hold the mutex to read or write it. Only the two POST
    // routes record; health checks do not show up here.
    std::vector<std::pair<std::string, std::string>> seen;  // authorization header, body
    // Lets the destructor free a handler held by the "SLOW" event. The shared future is made from
    // this promise, so the promise has to be declared first.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    FakeServer() {
        server.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":"ok"})", "application/json");
        });
        server.Post("/v1/auth/device", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(R"({"error":null,"userId":"u1","newPlayer":true,"authToken":"secret-token",
                               "scriptData":{"IsInitiateAccount":0}})",
                            "application/json");
        });
        server.Post("/v1/event", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            const std::string key = nlohmann::json::parse(req.body)["eventKey"];
            // Goes out with status 200, so the client can only fail on the body.
            if (key == "GARBLED") return res.set_content("<html>oops</html>", "text/html");
            if (key == "DENIED") {
                res.status = 401;
                return res.set_content(R"({"error":{"code":"UNAUTHORIZED","message":"no"}})", "application/json");
            }
            // Holds the answer until the server is torn down, or for 10 s at most, which is far
            // beyond the client's read timeout in the test that uses it.
            if (key == "SLOW") released.wait_for(std::chrono::seconds(10));
            // The key is pasted into the JSON unescaped, so test keys must not contain quotes or
            // backslashes.
            res.set_content(R"({"error":null,"scriptData":{"response":{"statusCode":200},"echo":")" + key + "\"}}",
                            "application/json");
        });
        // Binding comes before the thread starts, so the port is known here; the loop below then
        // waits until the server accepts requests.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~FakeServer() {
        // Released before stopping: otherwise a handler held by "SLOW" could keep the join waiting
        // for the rest of its 10 s. The join is required, as destroying a running std::thread ends
        // the program.
        release.set_value();
        server.stop();
        thread.join();
    }
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        seen.emplace_back(req.get_header_value("Authorization"), req.body);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

BackendSettings Settings(const std::string& url) {
    BackendSettings s;
    s.url = url;
    s.deviceId = "device-credential";
    // Both timeouts are far below WaitFor's 10 s, so a failing call turns into an error reply
    // before the test gives up waiting.
    s.connectTimeout = std::chrono::milliseconds(2000);
    s.readTimeout = std::chrono::milliseconds(2000);
    return s;
}

// Calls fn, waits for its reply and delivers it.
BackendReply Roundtrip(BackendClient& client, const std::function<void(IBackendClient::Callback)>& fn) {
    BackendReply out;
    bool got = false;
    // The callback writes to locals by reference, so it has to run before this function returns.
    // Call this with no other call outstanding: the wait below accepts any ready reply.
    fn([&](const BackendReply& r) {
        out = r;
        got = true;
    });
    EXPECT_TRUE(WaitFor([&] { return client.readyReplies() > 0; }));
    client.DeliverReplies();
    EXPECT_TRUE(got);
    return out;
}
}  // namespace

TEST(BackendClient, SessionTokenStaysInsideAndSignsLaterCalls) {
    FakeServer server;
    BackendClient client(Settings(server.Url()));
    ASSERT_TRUE(WaitFor([&] { return client.available(); }));

    BackendReply auth = Roundtrip(client, [&](auto cb) { client.AuthenticateDevice("Hero-42", cb); });
    ASSERT_FALSE(auth.HasErrors()) << auth.ErrorsJSONString();
    EXPECT_EQ(auth.GetString("userId"), "u1");
    EXPECT_EQ(auth.GetBool("newPlayer"), true);
    EXPECT_EQ(auth.GetScriptDataInt("IsInitiateAccount"), 0);
    // Searches the whole reply text, so the token may not appear under any key.
    EXPECT_EQ(auth.JSONString().find("secret-token"), std::string::npos) << "the token never reaches game code";

    BackendReply event = Roundtrip(client, [&](auto cb) { client.LogEvent("ENDGAME", {{"rank", 3}, {"country", "VN"}}, cb); });
    ASSERT_FALSE(event.HasErrors());
    EXPECT_EQ(event.GetScriptDataJSON("response"), R"({"statusCode":200})");
    EXPECT_EQ(event.GetScriptDataJSON("absent"), "");

    // The handlers ran on server threads, so even after both replies the list is read under its
    // lock.
    std::lock_guard lock(server.mutex);
    ASSERT_EQ(server.seen.size(), 2u);
    EXPECT_EQ(server.seen[0].first, "");
    // Compared as parsed JSON, so key order and spacing in the body do not matter.
    EXPECT_EQ(nlohmann::json::parse(server.seen[0].second),
              (nlohmann::json{{"deviceId", "device-credential"}, {"displayName", "Hero-42"}}));
    EXPECT_EQ(server.seen[1].first, "Bearer secret-token");
    EXPECT_EQ(nlohmann::json::parse(server.seen[1].second),
              (nlohmann::json{{"eventKey", "ENDGAME"}, {"attributes", {{"rank", 3}, {"country", "VN"}}}}));
}

TEST(BackendClient, RepliesRunOnlyWhenDeliveredInCallOrder) {
    FakeServer server;
    BackendClient client(Settings(server.Url()));
    // Sign in first, or the events below would be refused without being sent.
    Roundtrip(client, [&](auto cb) { client.AuthenticateDevice("", cb); });

    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    for (const char* key : {"A", "B", "C"})
        client.LogEvent(key, {}, [&](const BackendReply& r) {
            // No lock is needed here, since the callbacks run on the thread that calls
            // DeliverReplies.
            order.push_back(r.ScriptData()["echo"]);
            threads.push_back(std::this_thread::get_id());
        });
    ASSERT_TRUE(WaitFor([&] { return client.readyReplies() == 3; }));
    // All three replies are in, yet no callback has run. A call stops being pending once its reply
    // is ready, not when it is delivered.
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(client.pendingCalls(), 0u);
    client.DeliverReplies();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    client.DeliverReplies();
    EXPECT_EQ(order.size(), 3u) << "each reply is delivered once";
}

TEST(BackendClient, FailuresArriveAsErrorReplies) {
    FakeServer server;
    BackendSettings settings = Settings(server.Url());
    // Kept short so that the "SLOW" case times out quickly.
    settings.readTimeout = std::chrono::milliseconds(200);
    BackendClient client(settings);

    struct Case {
        const char* what;
        std::function<void(IBackendClient::Callback)> call;
        const char* code;
        int status;
    };
    // Runs ahead of the sign-in, which is why it is not in the table below. A status of 0 means
    // that there was no HTTP answer.
    const Case beforeSignIn{"event before sign-in", [&](auto cb) { client.LogEvent("ENDGAME", {{"rank", 1}}, cb); },
                            "NOT_SIGNED_IN", 0};
    BackendReply first = Roundtrip(client, beforeSignIn.call);
    EXPECT_EQ(first.errors["code"], beforeSignIn.code);
    Roundtrip(client, [&](auto cb) { client.AuthenticateDevice("", cb); });

    // The order matters: "DENIED" ends the session and has to stay last, or the cases after it
    // would fail with NOT_SIGNED_IN instead of their own code. The fractional attribute is refused
    // by the client itself, hence its status 0.
    const Case cases[] = {
        {"fractional attribute", [&](auto cb) { client.LogEvent("ENDGAME", {{"rank", 1.5}}, cb); }, "BAD_ATTRIBUTE", 0},
        {"not JSON", [&](auto cb) { client.LogEvent("GARBLED", {}, cb); }, "BAD_REPLY", 200},
        {"no answer in time", [&](auto cb) { client.LogEvent("SLOW", {}, cb); }, "TIMEOUT", 0},
        {"server error object", [&](auto cb) { client.LogEvent("DENIED", {}, cb); }, "UNAUTHORIZED", 401},
    };
    for (const Case& c : cases) {
        BackendReply reply = Roundtrip(client, c.call);
        ASSERT_TRUE(reply.HasErrors()) << c.what;
        EXPECT_EQ(reply.errors["code"], c.code) << c.what;
        EXPECT_EQ(reply.httpStatus, c.status) << c.what;
        EXPECT_TRUE(reply.errors.contains("message")) << c.what;
    }
    // The 401 dropped the session: the next call is refused here without being sent.
    BackendReply after = Roundtrip(client, [&](auto cb) { client.LogEvent("A", {}, cb); });
    EXPECT_EQ(after.errors["code"], "NOT_SIGNED_IN");
}

TEST(BackendClient, UnreachableBackendIsUnavailable) {
    // A port that was free a moment ago and has no listener now.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, which makes bind pick a free one; getsockname then reports which.
    // The socket never listens, so once it is closed a connection to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // Socket addresses hold the port in network byte order.
    const int port = ntohs(address.sin_port);
    ::close(fd);
    BackendClient client(Settings("http://127.0.0.1:" + std::to_string(port)));
    // A failed connection is still reported through the callback, like any other reply.
    BackendReply reply = Roundtrip(client, [&](auto cb) { client.AuthenticateDevice("", cb); });
    EXPECT_EQ(reply.errors["code"], "UNREACHABLE");
    EXPECT_FALSE(client.available());
    // A URL that is not HTTP is rejected in the constructor, before any call is made.
    EXPECT_THROW(BackendClient(Settings("ftp://example")), std::invalid_argument);
}

}  // namespace kestrel::test
