#include "BackendHarness.h"

#include "data/ContentLoader.h"

#include <sys/wait.h>
#include <unistd.h>
#include <condition_variable>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace kestrel::test {
namespace {

// The real kestrel-backend as a child process; its first output line gives the address.
class BackendProcess {
public:
    BackendProcess(const std::string& dbPath, const std::string& relayKey) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::string content = ContentLoader::DefaultDir().string();
            std::string db = "sqlite:" + dbPath;
            execl(KESTREL_BACKEND_BIN, KESTREL_BACKEND_BIN, "--listen", "127.0.0.1:0", "--db", db.c_str(),
                  "--content", content.c_str(), "--rate-limit", "0", "--sync", "full", "--trusted-relay-key",
                  relayKey.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        stdout_ = fdopen(out[0], "r");
        char line[256] = {};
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
    FILE* stdout_ = nullptr;
};

TEST(BackendCrash, KillDuringABurstLosesNoAcknowledgedChangeAndAppliesNoneTwice) {
    auto dir =
        std::filesystem::temp_directory_path() / ("kestrel-backend-crash-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string dbPath = (dir / "backend.db").string();
    const std::string device = "crash-device";

    std::mutex mutex;
    std::condition_variable enough;
    std::set<std::string> acknowledged;
    std::map<std::string, nlohmann::json> replies;
    std::map<std::string, std::string> records;  // by request key, sent or in flight at the kill
    std::string userId;
    const trust::SigningKey relayKey = trust::SigningKey::Generate();
    {
        BackendProcess server(dbPath, relayKey.PublicKeyBase64());
        BackendClient setup = server.Client();
        setup.NewPlayer(device);
        userId = setup.userId;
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
        JsonReply again = c.Event("ENDGAME", {{"rank", 1}, {"record", sealed}}, "again-" + key);
        ASSERT_EQ(again.status, 200) << key;
        if (replies.count(key)) {
            EXPECT_EQ(again.body, replies[key]) << key;
        }
    }
    snapshot = json::FromJson<GSAuthenticateData>(c.Snapshot(device));

    backend::SqliteDatabase db(dbPath, false);
    auto conn = db.Connect();
    std::map<std::string, int> applied;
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

    auto& sum =
        conn->Prepare("SELECT COALESCE(SUM(delta), 0) FROM ledger WHERE user_id = ? AND currency = ?");
    sum.Bind(1, userId).Bind(2, std::string_view("coin"));
    ASSERT_TRUE(sum.Step());
    EXPECT_EQ(sum.ColumnInt(0), snapshot.userData.coin);  // the balance is exactly its recorded changes

    // A client that retries an acknowledged request after the restart gets the same answer, applied once.
    const std::string& retried = *acknowledged.begin();
    JsonReply again = c.Event("ENDGAME", {{"rank", 1}}, retried);
    EXPECT_EQ(again.body, replies[retried]);
    EXPECT_EQ(json::FromJson<GSAuthenticateData>(c.Snapshot(device)).userData.coin, snapshot.userData.coin);
    conn.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kestrel::test
