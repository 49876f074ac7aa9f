#pragma once
// The backend client over HTTP+JSON (docs/backend-api.md).
//
// One worker thread sends the calls one at a time, in the order they were made, and puts
// each reply on a queue; DeliverReplies (the main loop) runs their callbacks. The session
// token stays on the worker thread and is removed from the replies handed out. While the
// backend is unavailable the worker checks GET /healthz every probeInterval; a call that
// cannot reach it is answered with an error and marks it unavailable.
#include "platform/backend/BackendSettings.h"
#include "platform/backend/IBackendClient.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Client;
}

namespace kestrel {

class BackendClient : public IBackendClient {
public:
    // Starts the worker; throws std::invalid_argument for an URL that is not http(s)://host[:port].
    explicit BackendClient(BackendSettings settings);
    // Stops the worker; callbacks still queued are dropped without being run.
    ~BackendClient() override;
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    bool available() const override { return available_.load(); }
    void AuthenticateDevice(const std::string& displayName, Callback callback) override;
    void LogEvent(const std::string& eventKey, const nlohmann::json& attributes, Callback callback) override;
    void LogEventOnce(const std::string& eventKey, const nlohmann::json& attributes,
                      const std::string& idempotencyKey, Callback callback) override;
    void RenewJoinTicket(Callback callback) override;
    void ReadLeaderboard(const std::string& shortCode, int entryCount, Callback callback) override;
    void VerifyPurchase(const std::string& signature, const std::string& signedData,
                        Callback callback) override;
    void DeliverReplies() override;

    // Replies waiting for DeliverReplies; safe from any thread.
    std::size_t readyReplies() const;
    // Calls not yet answered (queued or being sent); safe from any thread.
    std::size_t pendingCalls() const;

private:
    enum class Kind { Auth, Event, Leaderboard, Purchase, Ticket };
    struct Call {
        Kind kind;
        std::string path;
        nlohmann::json body;
        Callback callback;
        BackendReply reply;
        std::string idempotencyKey;
    };

    void Enqueue(Kind kind, std::string path, nlohmann::json body, Callback callback,
                 std::string idempotencyKey = {});
    void Answer(Call call, BackendReply reply);
    void Run();
    BackendReply Send(Call& call);
    void Probe();

    BackendSettings settings_;
    std::unique_ptr<httplib::Client> http_;
    std::string token_;  // worker thread only

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Call> queued_;
    std::deque<Call> answered_;
    std::size_t inFlight_ = 0;
    bool stopping_ = false;
    std::atomic<bool> available_{false};
    std::thread worker_;
};

}  // namespace kestrel
