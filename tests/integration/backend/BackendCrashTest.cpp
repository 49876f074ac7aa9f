/*
 * Starts the real server binary as child processes and checks that battle rewards are paid once
 * and survive a SIGKILL. BackendProcess owns one child: its constructor forks, waits for the
 * printed address and keeps the port, and clients made from it connect there. The tests send
 * requests from several threads, collect the answers, then open the database themselves and
 * compare the ledger rows with those answers and with the balance the server reports. Two servers
 * in one test share state only through the database, the relay key and the device key file.
 */
#include "BackendHarness.h"

#include "data/ContentLoader.h"

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <set>

namespace kestrel::test {
namespace {

// The real kestrel-backend as a child process; its first output line gives the address.
class BackendProcess {
public:
    // One device-id key for every start in this test run, as a deployment keeps its key.
    static std::string DeviceKeyFile() {
        // Holds the key file for the life of the test process. The pid in the name keeps test
        // processes running side by side apart, and a file left under the same name is removed
        // before the new one is written.
        struct Key {
            std::filesystem::path path = std::filesystem::temp_directory_path() /
                                         ("kestrel-crash-device-" + std::to_string(::getpid()) + ".key");
            Key() {
                std::filesystem::remove(path);
                backend::Secrets::WriteNewKeyFile(path);
            }
            ~Key() { std::filesystem::remove(path); }
        };
        // A function-local static is built once, on the first call, and destroyed at normal exit,
        // so servers started later read the same file.
        static Key key;
        return key.path.string();
    }
    BackendProcess(const std::string& db, const std::string& relayKey, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {KESTREL_BACKEND_BIN,
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--db",
                                         db,
                                         "--content",
                                         ContentLoader::DefaultDir().string(),
                                         "--sync",
                                         "full",
                                         "--trusted-relay-key",
                                         relayKey,
                                         "--device-key-file",
                                         DeviceKeyFile()};
        // A test that sets no limit of its own runs with 0, because the crash test sends well over
        // a hundred requests from one account in a burst.
        if (std::find(extra.begin(), extra.end(), "--rate-limit") == extra.end())
            extra.insert(extra.end(), {"--rate-limit", "0"});
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers refer into the strings of args, so args must not change from here until
        // execv. Building the list before the fork leaves the child only dup2, close, execv and
        // _exit to call.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execv(KESTREL_BACKEND_BIN, argv.data());
            // Reached only if execv failed. _exit skips static destructors, so the child does not
            // delete the key file that the parent still uses.
            _exit(127);
        }
        // The parent must drop its copy of the write end. Otherwise a child that dies silently
        // would never cause end of file, and fgets below would wait for ever.
        close(out[1]);
        stdout_ = fdopen(out[0], "r");
        char line[256] = {};
        // Blocks until the server prints its first line, so a finished constructor means the port
        // is known.
        if (!fgets(line, sizeof line, stdout_)) throw std::runtime_error("the backend printed nothing");
        std::string text(line);
        const std::string prefix = "kestrel-backend: listening on http://";
        if (text.rfind(prefix, 0) != 0) throw std::runtime_error("unexpected first line: " + text);
        std::string address = text.substr(prefix.size());
        port = std::stoi(address.substr(address.rfind(':') + 1));
    }
    ~BackendProcess() {
        if (pid_ > 0) Kill();
        if (stdout_) fclose(stdout_);
    }
    // SIGKILL cannot be caught, so the server gets no chance to flush or close anything. waitpid
    // then reaps it, so the process is gone before a caller starts another on the same database.
    // Setting pid_ to -1 keeps the destructor from signalling again.
    void Kill() {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    BackendClient Client() const { return BackendClient("127.0.0.1", port); }
    int port = 0;

private:
    pid_t pid_ = -1;
    // Stays open after the first line is read, since a server writing to a pipe without a reader
    // would get SIGPIPE.
    FILE* stdout_ = nullptr;
};

TEST(BackendCrash, KillDuringABurstLosesNoAcknowledgedChangeAndAppliesNoneTwice) {
    TestDatabase database(IntegrationEngine());
    const std::string dbPath = database.url();
    const std::string device = "crash-device";

    std::mutex mutex;
    std::condition_variable enough;
    std::set<std::string> acknowledged;
    std::map<std::string, nlohmann::json> replies;
    std::map<std::string, std::string> records;  // by request key, sent or in flight at the kill
    std::string userId;
    // Declared outside the block so that the restarted server is given the same public key and can
    // check records sealed before the crash.
    const trust::SigningKey relayKey = trust::SigningKey::Generate();
    {
        BackendProcess server(dbPath, relayKey.PublicKeyBase64());
        BackendClient setup = server.Client();
        setup.NewPlayer(device);
        userId = setup.userId;
        // Set by the first worker whose request does not return 200, which after the kill ends the
        // loops of the others too.
        std::atomic<bool> failed{false};
        std::vector<std::thread> burst;
        for (int t = 0; t < 8; ++t)
            burst.emplace_back([&, t] {
                BackendClient c = server.Client();
                c.token = setup.token;
                for (int i = 0; !failed; ++i) {
                    std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
                    trust::BattleRecord record;
                    record.battleId = key;
                    record.players.push_back({setup.userId, 1, 1, 1 + (i % 15)});
                    const std::string sealed = record.Seal(relayKey);
                    {
                        std::lock_guard lock(mutex);
                        // Stored before sending, so a battle cut off by the kill is still known. A
                        // worker stops at its first failed request, so at most eight records have
                        // no acknowledgement.
                        records[key] = sealed;
                    }
                    JsonReply r = c.Event("ENDGAME", {{"rank", 1 + (i % 15)}, {"record", sealed}}, key);
                    if (r.status != 200) {
                        failed = true;
                        break;
                    }
                    std::lock_guard lock(mutex);
                    acknowledged.insert(key);
                    replies[key] = r.body;
                    enough.notify_all();
                }
            });
        {
            std::unique_lock lock(mutex);
            enough.wait(lock, [&] { return acknowledged.size() >= 150; });
        }
        server.Kill();  // mid-burst: requests are in flight
        // The maps are read without the mutex from here on, which is sound only once the workers
        // have ended.
        for (auto& w : burst) w.join();
    }
    ASSERT_GE(acknowledged.size(), 150u);

    BackendProcess restarted(dbPath, relayKey.PublicKeyBase64());
    BackendClient c = restarted.Client();
    auto snapshot = json::FromJson<GSAuthenticateData>(c.Snapshot(device));
    EXPECT_EQ(c.userId, userId);
    // Every battle sent again after the crash under a new request key (answers lost, or never
    // given for those in flight): an applied one answers what it answered, none is paid twice.
    for (const auto& [key, sealed] : records) {
        // The rank sent is 1 whatever the first request said: t0-3 went out with rank 4. An equal
        // answer therefore has to come from the battle in the sealed record, not from this
        // request's key or rank.
        JsonReply again = c.Event("ENDGAME", {{"rank", 1}, {"record", sealed}}, "again-" + key);
        ASSERT_EQ(again.status, 200) << key;
        if (replies.count(key)) {
            EXPECT_EQ(again.body, replies[key]) << key;
        }
    }
    // Taken again because the loop above may have paid battles that were in flight at the kill,
    // and the balance compared below must include them.
    snapshot = json::FromJson<GSAuthenticateData>(c.Snapshot(device));

    auto db = database.Open();
    auto conn = db->Connect();
    std::map<std::string, int> applied;
    // Maps each request key to its number of coin rows. A battle paid before the crash stands
    // under its first key, such as t2-40; one paid only on resending stands under again-t2-40.
    auto& q = conn->Prepare(
        "SELECT request_key, COUNT(*) FROM ledger WHERE user_id = ? AND reason = 'ENDGAME' AND currency = "
        "'coin' GROUP BY request_key");
    q.Bind(1, userId);
    while (q.Step()) applied[q.ColumnText(0)] = static_cast<int>(q.ColumnInt(1));
    for (const auto& [key, count] : applied) EXPECT_EQ(count, 1) << key << " applied more than once";
    for (const auto& key : acknowledged) {
        EXPECT_EQ(applied.count(key), 1u) << key << " was acknowledged but is lost";
        EXPECT_EQ(applied.count("again-" + key), 0u) << key << " was paid again when sent again";
    }

    // Sums coin changes for all reasons, not just ENDGAME, so coins the account started with must
    // have their own ledger row for the totals to agree.
    auto& sum =
        conn->Prepare("SELECT COALESCE(SUM(delta), 0) FROM ledger WHERE user_id = ? AND currency = ?");
    sum.Bind(1, userId).Bind(2, std::string_view("coin"));
    ASSERT_TRUE(sum.Step());
    EXPECT_EQ(sum.ColumnInt(0), snapshot.userData.coin);  // the balance is exactly its recorded changes

    // A client that retries an acknowledged request after the restart gets the same answer, applied once.
    const std::string& retried = *acknowledged.begin();
    // Sends the old request key without any record, so the stored answer has to be found by that
    // key alone.
    JsonReply again = c.Event("ENDGAME", {{"rank", 1}}, retried);
    EXPECT_EQ(again.body, replies[retried]);
    EXPECT_EQ(json::FromJson<GSAuthenticateData>(c.Snapshot(device)).userData.coin, snapshot.userData.coin);
    conn.reset();
}

// Two processes on one database, the same account signed in on both and hit from both at once:
// one account is made for a new device, and every battle is paid exactly once.
TEST(BackendProcesses, OneDeviceAndOneAccountOnTwoProcessesGetOneAccountAndEachBattlePaidOnce) {
    TestDatabase database(IntegrationEngine());
    const trust::SigningKey relayKey = trust::SigningKey::Generate();
    // The battles below make 6 x 15 x 2 = 180 requests from one account, well under 1000.
    const std::vector<std::string> limit = {"--rate-limit",         "1000", "--address-account-limit", "0",
                                            "--address-auth-limit", "0"};
    BackendProcess one(database.url(), relayKey.PublicKeyBase64(), limit);
    BackendProcess two(database.url(), relayKey.PublicKeyBase64(), limit);
    // A new device signing in on both at once gets one account: the loser of the race to
    // create it finds the winner's.
    for (int d = 0; d < 10; ++d) {
        const std::string device = "new-device-" + std::to_string(d);
        BackendClient x = one.Client(), y = two.Client();
        JsonReply rx;
        // Each thread uses its own client, and rx is read only after the join.
        std::thread other([&] { rx = x.Auth(device); });
        JsonReply ry = y.Auth(device);
        other.join();
        ASSERT_EQ(rx.status, 200) << rx.body.dump();
        ASSERT_EQ(ry.status, 200) << ry.body.dump();
        EXPECT_EQ(x.userId, y.userId) << device;
    }
    BackendClient setup = one.Client();
    const int start = json::FromJson<GSAuthenticateData>(setup.NewPlayer("shared-device")).userData.coin;
    const int threads = 6, each = 15;
    std::atomic<int> ok{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            // Odd workers send first to one and even workers to two; the echo goes to the opposite
            // process. All use the token issued by one, so two must accept it as well.
            BackendClient c = (t % 2 ? one : two).Client();
            c.token = setup.token;
            for (int i = 0; i < each; ++i) {
                trust::BattleRecord record;
                record.battleId = "b" + std::to_string(t) + "-" + std::to_string(i);
                // Ranks run from 1 to 10 and differ between workers: t = 5, i = 14 gives 1 + 19 %
                // 10 = 10.
                const int rank = 1 + (t + i) % 10;
                record.players.push_back({setup.userId, 1, 1, rank});
                const std::string sealed = record.Seal(relayKey);
                // Sent to both processes at once: the second answer repeats the first.
                BackendClient other = (t % 2 ? two : one).Client();
                other.token = setup.token;
                JsonReply second;
                std::thread echo([&] {
                    second = other.Event("ENDGAME", {{"rank", rank}, {"record", sealed}});
                });
                JsonReply first = c.Event("ENDGAME", {{"rank", rank}, {"record", sealed}});
                echo.join();
                // Counts a battle only when both processes accepted it with the same body,
                // whichever of them paid it. The counter is atomic because six workers share it.
                if (first.status == 200 && second.status == 200 && first.body == second.body) ++ok;
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(ok.load(), threads * each);

    auto db = database.Open();
    auto conn = db->Connect();
    auto& paid = conn->Prepare(
        "SELECT COUNT(*), COALESCE(SUM(delta), 0) FROM ledger WHERE user_id = ? AND reason = 'ENDGAME' AND "
        "currency = 'coin'");
    paid.Bind(1, setup.userId);
    ASSERT_TRUE(paid.Step());
    const std::int64_t payments = paid.ColumnInt(0), total = paid.ColumnInt(1);
    auto& battles = conn->Prepare("SELECT COUNT(*) FROM battle_payments WHERE user_id = ?");
    battles.Bind(1, setup.userId);
    ASSERT_TRUE(battles.Step());
    // 90 battles were sent 180 times, so a second payment would push the counts above 90.
    EXPECT_EQ(battles.ColumnInt(0), threads * each);  // each battle paid once, not twice
    EXPECT_EQ(payments, threads * each);
    const int now = json::FromJson<GSAuthenticateData>(setup.Snapshot("shared-device")).userData.coin;
    EXPECT_EQ(now, start + total);  // the balance is exactly the sum of its recorded changes
}

TEST(BackendProcesses, TheRequestLimitOfAnAccountIsSharedByTheProcesses) {
    if (IntegrationEngine() == TestEngine::Sqlite)
        GTEST_SKIP() << "one process serves a SQLite file: its limits stay in its memory";
    TestDatabase database(IntegrationEngine());
    const trust::SigningKey relayKey = trust::SigningKey::Generate();
    const std::vector<std::string> limit = {"--rate-limit", "6"};
    BackendProcess one(database.url(), relayKey.PublicKeyBase64(), limit);
    BackendProcess two(database.url(), relayKey.PublicKeyBase64(), limit);
    // The limit counts per clock minute: a run that straddles a minute is run once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Whole minutes since the epoch, compared again after the posts to see whether the run
        // crossed into a new one.
        const std::time_t minute = std::time(nullptr) / 60;
        BackendClient a = one.Client();
        // A new device name for each attempt gives a fresh account, so requests counted in the
        // first attempt cannot use up the second one's limit.
        ASSERT_EQ(a.Auth("limited-" + std::to_string(attempt)).status, 200);
        BackendClient b = two.Client();
        b.token = a.token;
        int allowed = 0, refused = 0;
        // Ten posts alternate between the processes. If each process counted alone, it would see
        // only five, below the limit of six, and refuse none; a shared count allows six and
        // refuses four.
        for (int i = 0; i < 5; ++i)
            for (BackendClient* c : {&a, &b}) {
                const int status =
                    c->Post("/v1/leaderboard", nlohmann::json{{"shortCode", "LEADERBOARD_TROPHIES"}}).status;
                // Any status other than 200 or 429 adds to neither counter, so it makes the
                // expectations below fail.
                allowed += status == 200;
                refused += status == 429;
            }
        if (std::time(nullptr) / 60 != minute) continue;
        EXPECT_EQ(allowed, 6);
        EXPECT_EQ(refused, 4);
        return;
    }
    FAIL() << "two runs straddled a minute";
}

}  // namespace
}  // namespace kestrel::test
