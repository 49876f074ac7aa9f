// kestrel-backend-load: requests/s and latency of a running kestrel-backend, and the raw
// SQLite update rate of this machine for comparison. Prints one JSON object.
#include "server/backend/SqliteConnection.h"
#include "server/trust/BattleRecord.h"
#include "server/trust/SigningKey.h"

#include <httplib.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {
// The result of one client thread or, after Run has added them up, of a whole scenario. failures
// is filled only in the total.
struct Figures {
    double seconds = 0;
    std::size_t ok = 0;
    std::size_t failed = 0;
    std::vector<double> latenciesMs;
    std::map<std::string, std::size_t> failures;  // by cause: "HTTP 429 TOO_MANY_REQUESTS", "Connection", ...

    nlohmann::json ToJson() const {
        std::vector<double> l = latenciesMs;
        std::sort(l.begin(), l.end());
        auto pct = [&](double p) {
            // Takes the sample at position p times the size, without interpolation: for four
            // samples p50 is index 2, the third smallest. The min keeps the index within the list,
            // and an empty list gives 0.
            return l.empty() ? 0.0 : l[std::min(l.size() - 1, static_cast<std::size_t>(p * l.size()))];
        };
        return {{"requests", ok + failed},
                {"failed", failed},
                {"seconds", seconds},
                {"requests_per_second", seconds > 0 ? static_cast<double>(ok) / seconds : 0.0},
                {"p50_ms", pct(0.50)},
                {"p99_ms", pct(0.99)},
                {"max_ms", l.empty() ? 0.0 : l.back()},
                {"failures", failures}};
    }
};

bool SplitUrl(const std::string& url, std::string& host, int& port) {
    const std::string prefix = "http://";
    if (url.rfind(prefix, 0) != 0) return false;
    std::string rest = url.substr(prefix.size());
    auto colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    host = rest.substr(0, colon);
    port = std::stoi(rest.substr(colon + 1));
    return true;
}

// Guards failuresByCause, which the client threads of a run write through Report.
std::mutex failuresMutex;
std::map<std::string, std::size_t> failuresByCause;

std::map<std::string, std::size_t> TakeFailures() {
    std::lock_guard lock(failuresMutex);
    // Leaves an empty map behind, so the next scenario starts its count from zero.
    return std::exchange(failuresByCause, {});
}

// Runs `clients` threads, each doing `prepare` once and then `requests` timed calls of `step`.
template <class Prepare, class Step>
Figures Run(const std::string& host, int port, int clients, int requests, Prepare prepare, Step step) {
    // Timing starts only when every thread has finished prepare, so sign-ins done there count
    // neither in the latencies nor in the seconds. Their failures are still listed by cause, so
    // those counts can add up to more than failed.
    Figures total;
    // Each thread writes only to its own slot, and the slots are read after the joins, so they
    // need no lock. The vector is sized up front and never grows while threads hold references
    // into it.
    std::vector<Figures> per(clients);
    std::vector<std::thread> threads;
    // ready and go form a starting gate: clients count themselves in and spin until the main
    // thread, having seen them all, opens it.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // One client object per thread, kept for all of its requests, so with keep-alive the
            // connection cost is not paid again on every timed call.
            httplib::Client http(host, port);
            http.set_tcp_nodelay(true);
            http.set_keep_alive(true);
            std::string token = prepare(http, c);
            ++ready;
            while (!go) std::this_thread::yield();
            // Space for all samples is taken in advance, so recording one does not have to move
            // the list in the middle of the run.
            per[c].latenciesMs.reserve(static_cast<std::size_t>(requests));
            for (int i = 0; i < requests; ++i) {
                auto t0 = Clock::now();
                // The measured time covers the whole step, including building the body and, for
                // the endgame scenario, signing the record.
                bool ok = step(http, token, c, i);
                per[c].latenciesMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                ok ? ++per[c].ok : ++per[c].failed;
            }
        });
    while (ready < clients) std::this_thread::yield();
    // Read before the gate opens, so no request can start before the clock does. The end is read
    // after the last join, which makes seconds the wall time of the slowest client.
    auto start = Clock::now();
    go = true;
    for (auto& t : threads) t.join();
    total.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    total.failures = TakeFailures();
    for (auto& f : per) {
        total.ok += f.ok;
        total.failed += f.failed;
        total.latenciesMs.insert(total.latenciesMs.end(), f.latenciesMs.begin(), f.latenciesMs.end());
    }
    return total;
}

// Counts a failed request by its cause and prints the first few in full.
void Report(const httplib::Result& r) {
    // One counter for the whole process, so five failures are printed in total and not five per
    // client or scenario. Being atomic, it can be raised by several threads at once.
    static std::atomic<int> reported{0};
    if (reported++ < 5)
        std::cerr << "request failed: "
                  << (r ? "HTTP " + std::to_string(r->status) + " " + r->body : httplib::to_string(r.error()))
                  << "\n";
    // This cause stands when no response came at all; with a response it is replaced by the HTTP
    // status and the backend's own error code.
    std::string cause = httplib::to_string(r.error());
    if (r) {
        // Parsing with exceptions off turns a body that is not JSON into a discarded value, which
        // fails the is_object test and leaves just the status as the cause.
        auto body = nlohmann::json::parse(r->body, nullptr, false);
        cause = "HTTP " + std::to_string(r->status);
        if (body.is_object() && body.contains("error") && body["error"].is_object())
            cause += " " + body["error"].value("code", "");
    }
    std::lock_guard lock(failuresMutex);
    ++failuresByCause[cause];
}

// Signs in a device and returns its token. Any failure is reported and gives an empty token, with
// userId left as it was; callers use the empty string as the sign of failure.
std::string Auth(httplib::Client& http, const std::string& device, std::string* userId = nullptr) {
    auto r = http.Post("/v1/auth/device", nlohmann::json{{"deviceId", device}}.dump(), "application/json");
    if (!r || r->status != 200) {
        Report(r);
        return {};
    }
    auto body = nlohmann::json::parse(r->body);
    if (userId) *userId = body.value("userId", std::string());
    return body["authToken"];
}

// A record of one battle of this account, signed as a relay would sign it.
std::string Record(const kestrel::trust::SigningKey& key, const std::string& battleId, const std::string& userId,
                   int rank) {
    // The times and room are fixed values, so records differ by battle id, player and rank. Seal
    // signs with the key passed in, and the backend must trust its public half for the record to
    // count.
    kestrel::trust::BattleRecord record;
    record.battleId = battleId;
    record.room = "load";
    record.startedAt = 1;
    record.endedAt = 2;
    record.final = true;
    record.players.push_back({userId, 1, 1, rank});
    return record.Seal(key);
}

// Posts one event with the bearer token. Only status 200 is a success; any other outcome is
// reported here, so callers just pass the result on.
bool Event(httplib::Client& http, const std::string& token, const nlohmann::json& body) {
    auto r = http.Post("/v1/event", {{"Authorization", "Bearer " + token}}, body.dump(), "application/json");
    if (!r || r->status != 200) Report(r);
    return r && r->status == 200;
}

// Deletes whatever is at path before and after the run, so it must be a scratch file and never a
// database in use.
nlohmann::json RawSqlite(const std::string& path, int updates, bool syncFull) {
    std::filesystem::remove(path);
    kestrel::backend::SqliteConnection db(path, syncFull);
    db.ExecuteScript(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, v INTEGER NOT NULL); INSERT INTO t VALUES (1, 0);");
    auto start = Clock::now();
    for (int i = 0; i < updates; ++i) {
        // Every update is a transaction of its own, so the figure shows the cost of commits in the
        // chosen synchronous mode rather than of the UPDATE alone.
        db.Begin();
        db.Prepare("UPDATE t SET v = v + 1 WHERE id = ?").Bind(1, std::int64_t{1}).Step();
        db.Commit();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::filesystem::remove(path);
    // SQLite keeps these two files beside the database in write-ahead mode; removing one that does
    // not exist does no harm.
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    return {{"updates", updates},
            {"seconds", seconds},
            {"updates_per_second", updates / seconds},
            {"synchronous", syncFull ? "FULL" : "NORMAL"}};
}
}  // namespace

// Exits with 2 on bad arguments or an unusable key file. Failed requests do not change the exit
// code of 0; they show only in the printed JSON.
int main(int argc, char** argv) {
    CLI::App app{"kestrel-backend-load: load figures for a running kestrel-backend"};
    std::string url, rawPath, scenario = "all", sync = "full";
    int clients = 8, requests = 500;
    app.add_option("--url", url, "the backend, http://HOST:PORT (as it prints when it starts)");
    app.add_option("--scenario", scenario, "auth, endgame or all")
        ->check(CLI::IsMember({"auth", "endgame", "all"}))
        ->capture_default_str();
    app.add_option("--clients", clients, "concurrent clients")
        ->check(CLI::Range(1, 4000))
        ->capture_default_str();
    app.add_option("--requests", requests, "timed requests per client")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    app.add_option("--raw-sqlite", rawPath, "also time single-row UPDATE transactions on this scratch file");
    app.add_option("--sync", sync, "synchronous mode of the raw SQLite run: full or normal")
        ->check(CLI::IsMember({"full", "normal"}))
        ->capture_default_str();
    std::string recordKeyFile;
    app.add_option("--record-key-file", recordKeyFile,
                   "the relay key the endgame scenario signs its battle records with (a base64 seed; made when "
                   "missing); its public key is written to FILE.pub: start the backend under test with "
                   "--trusted-relay-key-file FILE.pub");
    CLI11_PARSE(app, argc, argv);
    // Optional so that it can be filled inside the try block and still be used after it.
    std::optional<kestrel::trust::SigningKey> recordKey;
    try {
        // Without a file the key is new on every run and its public half is not written anywhere,
        // so a backend can be told to trust the key only when --record-key-file is given.
        recordKey = recordKeyFile.empty() ? kestrel::trust::SigningKey::Generate()
                                          : kestrel::trust::SigningKey::LoadOrCreate(recordKeyFile);
        if (!recordKeyFile.empty()) {
            std::ofstream pub(recordKeyFile + ".pub", std::ios::trunc);
            pub << recordKey->PublicKeyBase64() << "\n";
            if (!pub) throw std::runtime_error("cannot write " + recordKeyFile + ".pub");
        }
    } catch (const std::exception& e) {
        std::cerr << "kestrel-backend-load: " << e.what() << "\n";
        return 2;
    }

    nlohmann::json out = {{"clients", clients}, {"requests_per_client", requests}};
    if (!url.empty()) {
        std::string host;
        int port = 0;
        if (!SplitUrl(url, host, port)) {
            std::cerr << "kestrel-backend-load: --url must be http://HOST:PORT\n";
            return 2;
        }
        // The clock value goes into every device and battle id, so a repeated run against the same
        // backend makes new accounts and battles.
        std::string run = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
        // Each scenario is skipped only when the other one was asked for by name, so "all" passes
        // both tests.
        if (scenario != "endgame") {
            auto f = Run(
                host, port, clients, requests, [](httplib::Client&, int) { return std::string(); },
                [&](httplib::Client& http, const std::string&, int c, int i) {
                    // A device id not used before in each request, for example "load-<run>-3-41"
                    // for client 3 and request 41, so no sign-in here repeats an earlier one.
                    return !Auth(http, "load-" + run + "-" + std::to_string(c) + "-" + std::to_string(i))
                                .empty();
                });
            out["auth_device"] = f.ToJson();
        }
        if (scenario != "auth") {
            auto f = Run(
                host, port, clients, requests,
                [&](httplib::Client& http, int c) {
                    std::string userId;
                    std::string token = Auth(http, "load-" + run + "-player-" + std::to_string(c), &userId);
                    Event(http, token, {{"eventKey", "REGISTER"}, {"attributes", {{"heroId", 1}}}});
                    // Run hands each client a single string, so the token and user id travel
                    // together, separated by a space; the step splits them again at the first
                    // space.
                    return token + " " + userId;
                },
                [&](httplib::Client& http, const std::string& session, int c, int i) {
                    const auto space = session.find(' ');
                    const std::string token = session.substr(0, space);
                    const std::string userId = space == std::string::npos ? "" : session.substr(space + 1);
                    // Ranks cycle from 1 to 15: request 0 claims 1, request 14 claims 15 and
                    // request 15 claims 1 again. The same rank goes into the event and into the
                    // signed record.
                    const int rank = 1 + i % 15;
                    const std::string battle = "load-" + run + "-" + std::to_string(c) + "-" + std::to_string(i);
                    return Event(http, token,
                                 {{"eventKey", "ENDGAME"},
                                  {"attributes", {{"rank", rank}, {"record", Record(*recordKey, battle, userId, rank)}}}});
                });
            out["endgame"] = f.ToJson();
        }
    }
    // As many updates as a scenario has requests, but one after another on a single connection: 8
    // clients with 500 requests give 4000.
    if (!rawPath.empty()) out["raw_sqlite_update"] = RawSqlite(rawPath, clients * requests, sync == "full");
    if (url.empty() && rawPath.empty()) {
        std::cerr << "kestrel-backend-load: give --url and/or --raw-sqlite\n";
        return 2;
    }
    std::cout << out.dump(2) << "\n";
    return 0;
}
