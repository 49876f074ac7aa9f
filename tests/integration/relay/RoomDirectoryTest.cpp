// Relays sharing one room directory in a real Redis: a redis-server of the test's own on a
// free loopback port, in a temporary directory, nothing saved. Skipped when redis-server is
// not installed (scripts/bootstrap.sh installs it). Every wait is a poll loop bounded by a
// deadline; expiry runs on Redis's clock, so those tests use short expiries.
#include "platform/net/EnetClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "server/relay/EnetRelayServer.h"
#include "server/relay/RelayMetrics.h"
#include "server/relay/RespClient.h"
#include "server/relay/RoomDirectory.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace kestrel::test {
namespace {

using Clock = std::chrono::steady_clock;
using relay::DirectoryAnswer;
using relay::DirectoryOutcome;
using relay::RoomDirectory;

// Reads the steady clock, so the values are useful only as differences. Clients get them in both
// Connect and Service, and the two calls must keep using the same clock for their timeouts to make
// sense.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Calls done over and over until it returns true or the deadline passes. The predicate may
// therefore have side effects that move things along, as when a test services its client inside
// it.
bool Until(const std::function<bool()>& done, int deadlineMs = 5000) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::yield();
    }
    // One last look after the deadline, so a condition that became true during the final round
    // still counts, and a deadline of 0 means a single check.
    return done();
}

// Tries two fixed paths and does not search PATH. An empty string means neither is executable, and
// both callers test for that.
std::string FindRedisServer() {
    for (const char* candidate : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (access(candidate, X_OK) == 0) return candidate;
    return {};
}

// Lets the kernel pick a loopback port, reads the number back and closes the socket so that
// redis-server can bind it. Nothing reserves the port afterwards, so use it promptly. Returns 0 if
// bind or getsockname fails.
std::uint16_t FreeTcpPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves sin_port at 0, which asks bind for an ephemeral port. getsockname
    // then overwrites addr with the port that was chosen.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    std::uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// A private redis-server for one test.
class RedisProcess {
public:
    // Starts the server and returns once it answers a PING. On false, error says which step
    // failed. A child that was forked but did not come up is left for the destructor to kill.
    bool Start(std::string& error) {
        const std::string binary = FindRedisServer();
        if (binary.empty()) {
            error = "redis-server is not installed";
            return false;
        }
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char dir[] = "/tmp/kestrel-redis-XXXXXX";
        if (!mkdtemp(dir)) {
            error = "no temporary directory";
            return false;
        }
        // Set only once the directory exists, because the destructor deletes whatever path is
        // stored here.
        dir_ = dir;
        port_ = FreeTcpPort();
        const std::string port = std::to_string(port_);
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stdout);
            // The empty --save value turns off snapshots and --appendonly no turns off the
            // append-only log, so the server keeps its data in memory.
            execl(binary.c_str(), binary.c_str(), "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
                  "--appendonly", "no", "--dir", dir_.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the forked copy without running the test
            // program's exit handlers or flushing its buffers a second time.
            _exit(127);
        }
        relay::RespClient probe;
        const bool up = Until([&] {
            std::string why;
            // A connection alone is not enough; the server must also reply. The attempt is
            // repeated because the child needs some time between fork and listening.
            return probe.Connect("127.0.0.1", port_, 200, why) && probe.Command({"PING"});
        });
        if (!up) error = "redis-server did not start on port " + port;
        return up;
    }
    ~RedisProcess() {
        // The guard matters: kill with -1 would signal every process the user may signal, and with
        // 0 the test's own process group. pid_ is -1 before Start and after a failed fork.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            // Reaps the child, so no zombie remains and the server is gone before its directory is
            // removed.
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    std::uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string dir_;
};

// Each test gets a fresh fixture and so an empty Redis of its own. The admin connection looks at
// keys directly, without going through the directory under test. Members are destroyed in reverse
// order, so admin goes before the server is killed, and directories local to a test body go before
// both.
class RedisTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A missing binary skips the test, while a binary that is present but does not start is a
        // failure.
        if (FindRedisServer().empty())
            GTEST_SKIP() << "redis-server is not installed (scripts/bootstrap.sh installs it)";
        ASSERT_TRUE(redis.Start(error)) << error;
        std::string why;
        ASSERT_TRUE(admin.Connect("127.0.0.1", redis.port(), 1000, why)) << why;
    }
    // Options for one relay's directory, valid only after the server has started because they copy
    // its port. The default ttl of 5000 ms is long enough that ordinary tests do not see a claim
    // expire; expiry tests pass a shorter one.
    RoomDirectory::Options Node(const std::string& node, const std::string& advertise, int ttlMs = 5000) {
        RoomDirectory::Options o;
        o.host = "127.0.0.1";
        o.port = redis.port();
        o.node = node;
        o.advertise = advertise;
        o.ttlMs = ttlMs;
        return o;
    }
    // Asks Redis itself whether the room's key is there. EXISTS counts the keys found, so 1 means
    // present. A command without a result reads as false, the same as an absent key.
    bool Exists(const std::string& version, const std::string& name) {
        auto r = admin.Command({"EXISTS", RoomDirectory::RoomKey("kestrel:", version, name)});
        return r && r->integer == 1;
    }
    RedisProcess redis;
    relay::RespClient admin;
};

// The next answer of a directory (the relay's loop collects them the same way).
DirectoryAnswer Ask(RoomDirectory& d, bool claim, const std::string& version, const std::string& name) {
    // Claim and Locate do not return the outcome; it arrives later through TakeAnswers. Every
    // request here carries the same 7, so ask one question at a time: only the first answer is
    // returned and others in the batch are dropped.
    if (claim)
        d.Claim(7, version, name);
    else
        d.Locate(7, version, name);
    std::vector<DirectoryAnswer> got;
    Until([&] {
        // Until stops at the first true, so got still holds that batch when it returns. If the
        // deadline passes with nothing, Ask returns a default answer.
        got = d.TakeAnswers();
        return !got.empty();
    });
    return got.empty() ? DirectoryAnswer{} : got.front();
}

TEST_F(RedisTest, TheWireClientCarriesBinaryValuesErrorsAndPipelines) {
    // The explicit length keeps the bytes after the embedded NUL. The literal has 8 characters and
    // 9 takes in its terminating NUL too. CR LF, $ and * are the protocol's own framing
    // characters, so a client that scanned for them inside a value would break here.
    const std::string binary("a\r\nb\0c$*", 9);
    auto set = admin.Command({"SET", "k", binary});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->text, "OK");
    auto bad = admin.Command({"NO-SUCH-COMMAND"});
    // An error reply is still a reply: the result is set and IsError tells it apart. The pipeline
    // below then uses the same connection.
    ASSERT_TRUE(bad) << admin.lastError();
    EXPECT_TRUE(bad->IsError());
    // Replies are expected in the order of the commands: the value, nil for the missing key, the
    // list's new length 2, and the list as nested elements.
    auto replies = admin.Pipeline(
        {{"GET", "k"}, {"GET", "missing"}, {"RPUSH", "l", "x", "y"}, {"LRANGE", "l", "0", "-1"}});
    ASSERT_TRUE(replies) << admin.lastError();
    EXPECT_EQ((*replies)[0].text, binary);
    EXPECT_TRUE((*replies)[1].IsNil());
    EXPECT_EQ((*replies)[2].integer, 2);
    ASSERT_EQ((*replies)[3].elements.size(), 2u);
    EXPECT_EQ((*replies)[3].elements[1].text, "y");
}

TEST_F(RedisTest, ARoomNameHasOneHolderAcrossRelaysAndIsFreeAgainOnRelease) {
    RoomDirectory a, b;
    std::string error;
    ASSERT_TRUE(a.Start(Node("a", "10.0.0.1:5055"), error)) << error;
    ASSERT_TRUE(b.Start(Node("b", "10.0.0.2:5056"), error)) << error;

    EXPECT_EQ(Ask(a, true, "1.0", "duel").outcome, DirectoryOutcome::Held);
    EXPECT_EQ(Ask(a, true, "1.0", "duel").outcome, DirectoryOutcome::Held) << "a claim it already holds";
    const DirectoryAnswer taken = Ask(b, true, "1.0", "duel");
    EXPECT_EQ(taken.outcome, DirectoryOutcome::Elsewhere);
    EXPECT_EQ(taken.address, "10.0.0.1:5055");
    const DirectoryAnswer found = Ask(b, false, "1.0", "duel");
    EXPECT_EQ(found.outcome, DirectoryOutcome::Elsewhere);
    EXPECT_EQ(found.address, "10.0.0.1:5055");
    EXPECT_EQ(found.name, "duel");
    EXPECT_EQ(Ask(a, false, "1.0", "duel").outcome, DirectoryOutcome::Held);
    EXPECT_EQ(Ask(b, false, "2.0", "duel").outcome, DirectoryOutcome::Missing) << "versions are kept apart";
    EXPECT_EQ(Ask(b, true, "2.0", "duel").outcome, DirectoryOutcome::Held);

    b.Release("1.0", "duel");  // not b's: it stays a's
    EXPECT_EQ(Ask(b, false, "1.0", "duel").outcome, DirectoryOutcome::Elsewhere);
    a.Release("1.0", "duel");
    // A release is carried out on a's own thread: b can take the name once Redis has let it go.
    ASSERT_TRUE(Until([&] { return !Exists("1.0", "duel"); }));
    EXPECT_EQ(Ask(b, true, "1.0", "duel").outcome, DirectoryOutcome::Held);
    // The holder's address follows the name: a now learns b's advertised address where b was
    // earlier given a's.
    EXPECT_EQ(Ask(a, false, "1.0", "duel").address, "10.0.0.2:5056");

    b.Stop(true);  // a clean stop gives every name back at once
    // No polling here, unlike after Release: Stop(true) must have deleted the names by the time it
    // returns.
    EXPECT_FALSE(Exists("1.0", "duel"));
    EXPECT_FALSE(Exists("2.0", "duel"));
}

// The two runs have different node names but advertise one address, and that address is what marks
// the old claim as their own. With the default ttl the claim is still in Redis when the second run
// asks, so it is taken over and not merely expired.
TEST_F(RedisTest, ARestartedRelayTakesOverTheClaimsOfItsEarlierRunAtItsAddress) {
    RoomDirectory before, after, other;
    std::string error;
    ASSERT_TRUE(before.Start(Node("run-1", "10.0.0.1:5055"), error)) << error;
    ASSERT_TRUE(other.Start(Node("other", "10.0.0.2:5055"), error)) << error;
    ASSERT_EQ(Ask(before, true, "1.0", "old").outcome, DirectoryOutcome::Held);
    before.Stop(false);
    ASSERT_TRUE(after.Start(Node("run-2", "10.0.0.1:5055"), error)) << error;
    EXPECT_EQ(Ask(after, false, "1.0", "old").outcome, DirectoryOutcome::Missing)
        << "not a redirect to itself";
    EXPECT_EQ(Ask(after, true, "1.0", "old").outcome, DirectoryOutcome::Held);
    // The other relay uses the same port number on a different host, so comparing ports alone
    // would wrongly let it take the name.
    EXPECT_EQ(Ask(other, true, "1.0", "old").outcome, DirectoryOutcome::Elsewhere)
        << "another relay's address is no earlier run";
}

TEST_F(RedisTest, AStoppedRelaysRoomsExpireWhileALiveRelaysAreKept) {
    constexpr int kTtlMs = 400;
    RoomDirectory dead, alive;
    std::string error;
    ASSERT_TRUE(dead.Start(Node("dead", "10.0.0.1:1", kTtlMs), error)) << error;
    ASSERT_TRUE(alive.Start(Node("alive", "10.0.0.2:2", kTtlMs), error)) << error;
    ASSERT_EQ(Ask(dead, true, "1.0", "gone").outcome, DirectoryOutcome::Held);
    ASSERT_EQ(Ask(alive, true, "1.0", "kept").outcome, DirectoryOutcome::Held);
    dead.Stop(false);  // as a killed process: nothing given back
    EXPECT_TRUE(Exists("1.0", "gone"));
    EXPECT_TRUE(Until([&] { return !Exists("1.0", "gone"); }, 5000)) << "the dead relay's room should expire";
    // Several expiries later the living relay's room is still there, refreshed by its heartbeat.
    const auto beats = alive.heartbeats();
    // With a heartbeat every third of the ttl, about 133 ms, six more take roughly 800 ms, or two
    // full ttls of 400 ms. An unrefreshed key would be gone by then.
    ASSERT_TRUE(Until([&] { return alive.heartbeats() >= beats + 6; }, 5000));
    EXPECT_TRUE(Exists("1.0", "kept"));
    EXPECT_EQ(Ask(alive, true, "1.0", "gone").outcome, DirectoryOutcome::Held) << "the name is free again";
}

TEST_F(RedisTest, AnUnreachableDirectoryRefusesAtStartAndAnswersUnavailableLater) {
    RoomDirectory d;
    std::string error;
    auto options = Node("x", "10.0.0.1:1");
    // A port with no listener, so the connection is refused. The same object must be able to start
    // properly after this failure.
    options.port = FreeTcpPort();
    EXPECT_FALSE(d.Start(options, error));
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;

    ASSERT_TRUE(d.Start(Node("x", "10.0.0.1:1"), error)) << error;
    // Cuts the directory's connection. SKIPME yes spares admin's own, which the next command still
    // needs.
    admin.Command({"CLIENT", "KILL", "TYPE", "normal", "SKIPME", "yes"});
    admin.Command({"CONFIG", "SET", "requirepass", "locked"});  // new connections get nowhere
    EXPECT_EQ(Ask(d, true, "1.0", "r").outcome, DirectoryOutcome::Unavailable);
}

// ---------------------------------------------------------------- relays and clients

class Recorder : public IRealtimeListener {
public:
    std::vector<EventData> events;
    // Create and join failures share one list in order of arrival, so a test that provokes both
    // must count them together. Random joins have their own list.
    std::vector<ErrorCode> failures;
    void OnCreateRoomFailed(ErrorCode c, const std::string&) override { failures.push_back(c); }
    void OnJoinRoomFailed(ErrorCode c, const std::string&) override { failures.push_back(c); }
    std::vector<ErrorCode> randomFailures;
    void OnJoinRandomFailed(ErrorCode c, const std::string&) override { randomFailures.push_back(c); }
    void OnEvent(const EventData& e) override { events.push_back(e); }
};

struct Member {
    RealtimeClient client{std::make_unique<EnetClientTransport>(2000)};
    Recorder rec;
};

// The relays and clients all run on the test's thread and make progress only inside Pump, so waits
// in these tests must use Pump and not Until.
class TwoRelaysTest : public RedisTest {
protected:
    void SetUp() override {
        RedisTest::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function alone. Without
        // this check the relays would be started with no Redis behind them.
        if (IsSkipped() || HasFatalFailure()) return;
        using Named = std::pair<relay::EnetRelayServer*, const char*>;
        for (auto [server, node] : {Named{&one, "one"}, Named{&two, "two"}}) {
            relay::EnetRelayServer::Options o;
            o.host = "127.0.0.1";
            o.port = 0;
            o.directory = Node(node, "", 600);  // advertised as its own host:port; listings every 200 ms
            std::string error;
            ASSERT_TRUE(server->Start(o, error)) << error;
        }
    }
    Member& Connect(relay::EnetRelayServer& server) {
        // Held by pointer because the client keeps the address of its recorder and tests keep the
        // returned reference while later calls grow the vector.
        members.push_back(std::make_unique<Member>());
        Member& m = *members.back();
        m.client.AddListener(&m.rec);
        // EXPECT and not ASSERT, since ASSERT can be used only in functions returning void.
        EXPECT_TRUE(m.client.Connect("127.0.0.1", server.port(), NowMs()));
        EXPECT_TRUE(Pump([&] { return m.client.state() == ClientState::ConnectedToMaster; }));
        return m;
    }
    // Like Until, but each round serves both relays and then every client before looking at the
    // condition. Both relays need serving even when one client is waited for, as a redirect moves
    // it from one to the other.
    bool Pump(const std::function<bool()>& done, int deadlineMs = 5000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
        while (Clock::now() < deadline) {
            one.Poll(1);
            two.Poll(1);
            for (auto& m : members) m->client.Service(NowMs());
            if (done()) return true;
        }
        return done();
    }
    relay::EnetRelayServer one, two;
    // Declared after the relays so that clients are destroyed first, then the relays, then the
    // base class's Redis.
    std::vector<std::unique_ptr<Member>> members;
};

TEST_F(TwoRelaysTest, ClientsOnTwoRelaysJoinOneRoomByNameAndExchangeEvents) {
    Member& a = Connect(one);
    Member& b = Connect(two);
    ASSERT_TRUE(a.client.CreateRoom("duel", {}));
    // The room must exist before b asks for it, or the lookup could find nothing.
    ASSERT_TRUE(Pump([&] { return a.client.InRoom(); }));

    // b asked relay two, which sends it on to relay one, where the room is.
    ASSERT_TRUE(b.client.JoinRoom("duel"));
    // Waits for both sides: b may be in the room before a has heard of the join.
    ASSERT_TRUE(Pump([&] { return b.client.InRoom() && a.client.currentRoom()->playerCount() == 2; }));
    EXPECT_TRUE(b.rec.failures.empty()) << "the redirect is followed, not reported";
    EXPECT_EQ(b.client.localActorNumber(), 2);
    EXPECT_EQ(one.core().FindRoom("1.0", "duel")->actors.size(), 2u);
    EXPECT_EQ(two.core().FindRoom("1.0", "duel"), nullptr);

    a.client.RaiseEvent(100, Value(std::int32_t{41}));
    b.client.RaiseEvent(101, Value(std::int32_t{42}));
    ASSERT_TRUE(Pump([&] { return a.rec.events.size() == 1 && b.rec.events.size() == 1; }));
    EXPECT_EQ(b.rec.events[0].code, 100);
    EXPECT_EQ(b.rec.events[0].content, Value(std::int32_t{41}));
    EXPECT_EQ(a.rec.events[0].code, 101);
    EXPECT_EQ(a.rec.events[0].sender, 2);

    // The name is taken on every relay; a room nobody holds is still missing.
    Member& c = Connect(two);
    // True means only that the request went out; the refusal comes later through the listener.
    ASSERT_TRUE(c.client.CreateRoom("duel", {}));
    ASSERT_TRUE(Pump([&] { return !c.rec.failures.empty(); }));
    EXPECT_EQ(c.rec.failures.back(), ErrorCode::GameIdAlreadyExists);
    ASSERT_TRUE(c.client.JoinRoom("nowhere"));
    ASSERT_TRUE(Pump([&] { return c.rec.failures.size() == 2; }));
    EXPECT_EQ(c.rec.failures.back(), ErrorCode::GameDoesNotExist);

    // What each relay's metrics page says of it.
    const http::Histogram none;
    const auto metric = [&](relay::EnetRelayServer& server, const std::string& name) {
        const std::string page = relay::RenderRelayMetrics(server, none);
        // The leading newline and trailing space match a whole name at the start of a line, so
        // longer names with the same prefix and comment lines are passed over. The value begins
        // after the newline, the name and the space, hence the + 2. A metric not found gives -1,
        // which none of the checks below accepts.
        const auto at = page.find("\n" + name + " ");
        if (at == std::string::npos) return -1.0;
        return std::stod(page.substr(at + name.size() + 2));
    };
    EXPECT_EQ(metric(one, "kestrel_relay_directory_claims_total"), 1);
    EXPECT_EQ(metric(one, "kestrel_relay_directory_rooms_held"), 1);
    EXPECT_EQ(metric(two, "kestrel_relay_directory_claims_elsewhere_total"), 1) << "c's create of duel";
    EXPECT_EQ(metric(two, "kestrel_relay_directory_locates_total"), 2) << "b's join, c's join of nowhere";
    EXPECT_EQ(metric(two, "kestrel_relay_directory_redirects_total"), 1) << "b sent to relay one";
    EXPECT_EQ(metric(one, "kestrel_relay_directory_redirects_total"), 0);
    EXPECT_EQ(metric(two, "kestrel_relay_directory_redis_errors_total"), 0);
    for (auto* server : {&one, &two}) {
        const double age = metric(*server, "kestrel_relay_directory_heartbeat_age_seconds");
        EXPECT_GE(age, 0);
        EXPECT_LT(age, 0.6) << "heartbeats come a third of the ttl apart";
    }

    // When the room closes its name is free for the other relay.
    a.client.LeaveRoom();
    b.client.LeaveRoom();
    ASSERT_TRUE(Pump([&] { return one.core().FindRoom("1.0", "duel") == nullptr; }));
    // After its failed join c must be back in this state before it can create a room.
    ASSERT_TRUE(Pump([&] { return c.client.state() == ClientState::ConnectedToMaster; }));
    ASSERT_TRUE(c.client.CreateRoom("duel", {}));
    ASSERT_TRUE(Pump([&] { return c.client.InRoom(); }));
    EXPECT_NE(two.core().FindRoom("1.0", "duel"), nullptr);
}

TEST_F(TwoRelaysTest, LobbiesAndRandomJoinsSeeTheRoomsOfEveryRelay) {
    Member& host = Connect(one);
    RoomOptions options;
    options.maxPlayers = 2;
    options.customRoomProperties = {{"mode", Value(std::int32_t{1})}, {"secret", Value(std::int32_t{9})}};
    // Only mode is published to the lobby. The comparison with the watcher's copy covers the whole
    // map, so secret showing up there would fail the test.
    options.customRoomPropertiesForLobby = {"mode"};
    ASSERT_TRUE(host.client.CreateRoom("far", options));
    ASSERT_TRUE(Pump([&] { return host.client.InRoom(); }));

    Member& watcher = Connect(two);
    ASSERT_TRUE(watcher.client.JoinLobby());
    // Looks the room up afresh on each call, because Pump may change the list and leave an older
    // pointer dangling.
    auto listed = [&] {
        auto it = watcher.client.roomList().find("far");
        return it == watcher.client.roomList().end() ? nullptr : &it->second;
    };
    ASSERT_TRUE(Pump([&] { return listed() && listed()->playerCount == 1; }));
    EXPECT_EQ(listed()->maxPlayers, 2);
    EXPECT_EQ(listed()->customProperties, (Properties{{"mode", Value(std::int32_t{1})}}));

    Member& seeker = Connect(two);
    // The watcher has already seen the room through relay two, so this refusal comes from the
    // filter, mode being 1, and not from a listing that has yet to arrive.
    ASSERT_TRUE(seeker.client.JoinRandomRoom("mode = 2"));
    ASSERT_TRUE(Pump([&] { return !seeker.rec.randomFailures.empty(); }));
    EXPECT_EQ(seeker.rec.randomFailures.back(), ErrorCode::NoRandomMatchFound);
    ASSERT_TRUE(seeker.client.JoinRandomRoom("mode = 1"));
    ASSERT_TRUE(Pump([&] { return seeker.client.InRoom(); }));
    EXPECT_EQ(seeker.client.currentRoom()->name, "far");
    EXPECT_EQ(one.core().FindRoom("1.0", "far")->actors.size(), 2u);
    // The lobby on the other relay hears that it filled, and that it closed.
    ASSERT_TRUE(Pump([&] { return listed() && listed()->playerCount == 2; }));
    host.client.LeaveRoom();
    seeker.client.LeaveRoom();
    // Either form of removal will do: the entry gone from the list, or still there but flagged.
    ASSERT_TRUE(Pump([&] { return listed() == nullptr || listed()->removedFromList; }));
}

TEST_F(TwoRelaysTest, RoomsMadeWithoutANameGetNamesNoOtherRelayHolds) {
    Member& a = Connect(one);
    Member& b = Connect(two);
    ASSERT_TRUE(a.client.CreateRoom("", {}));
    ASSERT_TRUE(b.client.CreateRoom("", {}));
    // Both creates are under way at the same time, so neither relay can count on the other having
    // finished.
    ASSERT_TRUE(Pump([&] { return a.client.InRoom() && b.client.InRoom(); }));
    EXPECT_NE(a.client.currentRoom()->name, b.client.currentRoom()->name);
}

#ifdef KESTREL_RELAY_BINARY
TEST_F(RedisTest, AKilledRelayProcessesRoomsLeaveTheDirectoryWithinSeconds) {
    const std::string directory = "redis://127.0.0.1:" + std::to_string(redis.port());
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Makes the pipe the child's standard output before exec, so the parent can read the
        // relay's start-up lines.
        dup2(out[1], 1);
        close(out[0]);
        execl(KESTREL_RELAY_BINARY, KESTREL_RELAY_BINARY, "--host", "127.0.0.1", "--port", "0",
              "--stats-interval", "0", "--directory", directory.c_str(), "--directory-ttl-ms", "500",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, a child that exits early gives end of file and fgets
    // returns null. If it stayed open, that read would block for good.
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, in), nullptr);
    const std::string first(line);
    const std::string prefix = "kestrel-relay: listening on udp://127.0.0.1:";
    // rfind from position 0 is a starts-with test. The digits after the prefix are the port the
    // system chose for --port 0, and stoi stops at the line's end.
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    const auto port = static_cast<std::uint16_t>(std::stoi(first.substr(prefix.size())));
    ASSERT_NE(fgets(line, sizeof line, in), nullptr);
    const std::string second(line);
    EXPECT_NE(second.find("room directory at " + directory), std::string::npos) << second;
    const auto nodeAt = second.find(" as node ");
    ASSERT_NE(nodeAt, std::string::npos) << second;
    // The marker is 9 characters long, and the name runs from there to the next comma. With the
    // marker at 50 and the comma at 62, the name starts at 59 and has 62 - 50 - 9 = 3 characters.
    const std::string node = second.substr(nodeAt + 9, second.find(',', nodeAt) - nodeAt - 9);
    // Takes a complete key, unlike the fixture's Exists, which builds a room key from version and
    // name.
    const auto exists = [&](const std::string& key) {
        auto r = admin.Command({"EXISTS", key});
        return r && r->integer == 1;
    };

    Member m;
    ASSERT_TRUE(m.client.Connect("127.0.0.1", port, NowMs()));
    ASSERT_TRUE(Until([&] {
        // The relay runs in its own process, so only the client has to be serviced while waiting.
        m.client.Service(NowMs());
        return m.client.state() == ClientState::ConnectedToMaster;
    }));
    ASSERT_TRUE(m.client.CreateRoom("held", {}));
    ASSERT_TRUE(Until([&] {
        m.client.Service(NowMs());
        return m.client.InRoom();
    }));
    // Checked without polling: the claim must be in Redis before the client is let into the room.
    // The node's own keys may follow a little later, so they are polled for.
    EXPECT_TRUE(Exists("1.0", "held"));
    EXPECT_TRUE(Until([&] { return exists("kestrel:rooms:" + node) && exists("kestrel:node:" + node); }))
        << "the room is listed, and the relay alive";

    // SIGKILL cannot be caught, so the relay has no chance to release anything and only the 500 ms
    // ttl can clear its keys.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fclose(in);
    EXPECT_TRUE(Until([&] { return !Exists("1.0", "held"); }, 5000))
        << "the killed relay's room should expire";
    EXPECT_TRUE(
        Until([&] { return !exists("kestrel:rooms:" + node) && !exists("kestrel:node:" + node); }, 5000))
        << "and its listing with it";
}
#endif

}  // namespace
}  // namespace kestrel::test
