/*
 * Records each backend request with its callback and runs callbacks only from DeliverReplies. A
 * test reads calls to see what was asked, queues a reply with Answer and then lets a delivery
 * happen. The static builders produce replies in the shape the tests need.
 */
#pragma once
// A backend client whose calls the test answers by hand; answers wait for DeliverReplies,
// as the real client's do.
#include "platform/backend/IBackendClient.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::test {

class FakeBackendClient : public IBackendClient {
public:
    // LogEvent and LogEventOnce both record "event", and only the latter fills idempotencyKey.
    struct Call {
        std::string kind;  // "auth", "event", "ticket", "leaderboard", "purchase"
        std::string key;   // display name, event key, short code or signature
        nlohmann::json attributes;
        Callback callback;
        std::string idempotencyKey = {};
    };

    // Only reported through available(). Requests are recorded even while it is false, so waiting
    // is up to the caller.
    bool isAvailable = true;
    // In call order and not removed when answered, so indexes stay valid for the whole test.
    std::vector<Call> calls;

    bool available() const override { return isAvailable; }
    void AuthenticateDevice(const std::string& displayName, Callback cb) override {
        calls.push_back({"auth", displayName, nullptr, std::move(cb)});
    }
    void LogEvent(const std::string& eventKey, const nlohmann::json& attributes, Callback cb) override {
        calls.push_back({"event", eventKey, attributes, std::move(cb)});
    }
    void LogEventOnce(const std::string& eventKey, const nlohmann::json& attributes,
                      const std::string& idempotencyKey, Callback cb) override {
        calls.push_back({"event", eventKey, attributes, std::move(cb), idempotencyKey});
    }
    void RenewJoinTicket(Callback cb) override { calls.push_back({"ticket", "", nullptr, std::move(cb)}); }
    void ReadLeaderboard(const std::string& shortCode, int entryCount, Callback cb) override {
        calls.push_back({"leaderboard", shortCode, {{"entryCount", entryCount}}, std::move(cb)});
    }
    void VerifyPurchase(const std::string& signature, const std::string& signedData, Callback cb) override {
        calls.push_back({"purchase", signature, {{"signedData", signedData}}, std::move(cb)});
    }
    void DeliverReplies() override {
        std::deque<std::pair<Callback, BackendReply>> now;
        // The queue is emptied before any callback runs. A callback may queue another reply, which
        // then waits for the next delivery and does not disturb this loop.
        now.swap(ready_);
        for (auto& [cb, reply] : now)
            if (cb) cb(reply);
    }

    // Answers the last call (or call `index`) at the next delivery.
    void Answer(const BackendReply& reply) { Answer(calls.size() - 1, reply); }
    void Answer(std::size_t index, const BackendReply& reply) {
        // at() throws for a bad index, including the wrapped size() - 1 when nothing was called
        // yet. The callback is copied, so one call can be answered again.
        ready_.emplace_back(calls.at(index).callback, reply);
    }

    // Needs at least one recorded call. The reference may dangle once another call is recorded.
    const Call& last() const { return calls.back(); }

    // Entries in top sit beside scriptData, as userId does, but "error" and "scriptData" are
    // overwritten.
    static BackendReply Ok(nlohmann::json scriptData, nlohmann::json top = nlohmann::json::object()) {
        BackendReply r;
        r.httpStatus = 200;
        r.body = std::move(top);
        r.body["error"] = nullptr;
        r.body["scriptData"] = std::move(scriptData);
        return r;
    }
    static BackendReply Response(nlohmann::json response) { return Ok({{"response", std::move(response)}}); }
    static BackendReply Error(nlohmann::json errors, nlohmann::json scriptData = nlohmann::json::object()) {
        BackendReply r;
        r.httpStatus = 400;
        // Copied before the next line moves from errors.
        r.errors = errors;
        r.body = {{"error", std::move(errors)}, {"scriptData", std::move(scriptData)}};
        return r;
    }

private:
    std::deque<std::pair<Callback, BackendReply>> ready_;
};

}  // namespace kestrel::test
