/*
 * Sends backend calls from one worker thread and hands their replies to whichever thread calls
 * DeliverReplies. The public methods build a JSON body and queue it through Enqueue; Run takes
 * calls from the front, Send performs the HTTP exchange, and the answered call waits in a second
 * queue. The mutex guards both queues, the in-flight count and the stop flag, and is released
 * during network traffic and callbacks. Calls refused before queueing are also answered through
 * DeliverReplies, so a callback never runs inside the method that made the call.
 */
#include "platform/backend/BackendClient.h"

#include "platform/base/Log.h"

#include <httplib.h>

#include <stdexcept>
#include <utility>

namespace kestrel {

namespace {
bool IsHttpUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Splits a time-out into the whole seconds and remaining microseconds the HTTP client takes: 1500
// ms becomes 1 and 500000.
std::pair<std::time_t, std::time_t> Split(std::chrono::milliseconds ms) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(ms);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(ms - seconds);
    return {static_cast<std::time_t>(seconds.count()), static_cast<std::time_t>(micros.count())};
}

const char* KindName(int kind) {
    // Indexed by Kind, so the order must match that enum.
    static const char* names[] = {"sign-in", "event", "leaderboard", "purchase check", "ticket renewal"};
    return names[kind];
}
}  // namespace

BackendClient::BackendClient(BackendSettings settings) : settings_(std::move(settings)) {
    if (!IsHttpUrl(settings_.url))
        throw std::invalid_argument("the backend URL must start with http:// or https://");
    http_ = std::make_unique<httplib::Client>(settings_.url);
    if (!http_->is_valid()) throw std::invalid_argument("the backend URL is not http(s)://host[:port]");
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive(true);
    auto [cs, cu] = Split(settings_.connectTimeout);
    auto [rs, ru] = Split(settings_.readTimeout);
    auto [ws, wu] = Split(settings_.writeTimeout);
    http_->set_connection_timeout(cs, cu);
    http_->set_read_timeout(rs, ru);
    http_->set_write_timeout(ws, wu);
    // Started last: the worker uses the client and settings at once, and an exception thrown above
    // must not leave a running thread behind.
    worker_ = std::thread([this] { Run(); });
}

BackendClient::~BackendClient() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its wait condition
        // and going to sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    http_->stop();  // ends a call in progress instead of waiting for its time-out
    worker_.join();
}

void BackendClient::AuthenticateDevice(const std::string& displayName, Callback callback) {
    nlohmann::json body = {{"deviceId", settings_.deviceId}};
    if (!displayName.empty()) body["displayName"] = displayName;
    Enqueue(Kind::Auth, "/v1/auth/device", std::move(body), std::move(callback));
}

void BackendClient::LogEvent(const std::string& eventKey, const nlohmann::json& attributes,
                             Callback callback) {
    LogEventOnce(eventKey, attributes, {}, std::move(callback));
}

void BackendClient::LogEventOnce(const std::string& eventKey, const nlohmann::json& attributes,
                                 const std::string& idempotencyKey, Callback callback) {
    // Null attributes count as none and are sent as an empty object.
    nlohmann::json attrs = attributes.is_null() ? nlohmann::json::object() : attributes;
    bool valid = attrs.is_object();
    if (valid)
        for (const auto& [name, value] : attrs.items())
            if (!value.is_number_integer() && !value.is_string()) valid = false;
    if (!valid) {
        Call call{Kind::Event, {}, {}, std::move(callback), {}, {}};
        // Answered locally without reaching the queue, so this reply can overtake those of calls
        // made earlier.
        Answer(std::move(call),
               BackendReply::Failure("BAD_ATTRIBUTE", "event attributes must be integers or texts"));
        return;
    }
    Enqueue(Kind::Event, "/v1/event", {{"eventKey", eventKey}, {"attributes", std::move(attrs)}},
            std::move(callback), idempotencyKey);
}

void BackendClient::ReadLeaderboard(const std::string& shortCode, int entryCount, Callback callback) {
    Enqueue(Kind::Leaderboard, "/v1/leaderboard", {{"shortCode", shortCode}, {"entryCount", entryCount}},
            std::move(callback));
}

void BackendClient::RenewJoinTicket(Callback callback) {
    Enqueue(Kind::Ticket, "/v1/auth/ticket", nlohmann::json::object(), std::move(callback));
}

void BackendClient::VerifyPurchase(const std::string& signature, const std::string& signedData,
                                   Callback callback) {
    Enqueue(Kind::Purchase, "/v1/purchase/verify", {{"signature", signature}, {"signedData", signedData}},
            std::move(callback));
}

void BackendClient::Enqueue(Kind kind, std::string path, nlohmann::json body, Callback callback,
                            std::string idempotencyKey) {
    {
        std::lock_guard lock(mutex_);
        // The callback is moved from only inside this branch, so it is still intact for the
        // refusal below.
        if (queued_.size() < settings_.maxQueuedRequests) {
            queued_.push_back(Call{
                kind, std::move(path), std::move(body), std::move(callback), {}, std::move(idempotencyKey)});
            wake_.notify_all();
            return;
        }
    }
    // Must stay outside the locked block: Answer takes the same non-recursive mutex.
    Answer(Call{kind, {}, {}, std::move(callback), {}, {}},
           BackendReply::Failure("QUEUE_FULL", "too many calls are waiting"));
}

void BackendClient::Answer(Call call, BackendReply reply) {
    call.reply = std::move(reply);
    call.body = nullptr;  // the sign-in body holds the device id
    std::lock_guard lock(mutex_);
    answered_.push_back(std::move(call));
}

// Swapping the queue out lets callbacks run without the lock, so they may make new calls. Replies
// that arrive meanwhile wait for the next DeliverReplies.
void BackendClient::DeliverReplies() {
    std::deque<Call> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(answered_);
    }
    for (Call& call : ready)
        if (call.callback) call.callback(call.reply);
}

std::size_t BackendClient::readyReplies() const {
    std::lock_guard lock(mutex_);
    return answered_.size();
}

std::size_t BackendClient::pendingCalls() const {
    std::lock_guard lock(mutex_);
    return queued_.size() + inFlight_;
}

void BackendClient::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Probes only while nothing is queued. A waiting call is sent even when the backend is
        // marked unavailable, and its outcome updates the mark.
        if (!available_ && queued_.empty()) {
            lock.unlock();
            Probe();
            lock.lock();
            // After a failed probe, sleeps for the interval but wakes early for a new call or for
            // shutdown.
            if (!available_)
                wake_.wait_for(lock, settings_.probeInterval, [&] { return stopping_ || !queued_.empty(); });
            continue;
        }
        wake_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
        // Stopping wins over queued calls, which are then never sent.
        if (stopping_) break;
        Call call = std::move(queued_.front());
        queued_.pop_front();
        // Counted under the same lock as the removal, so pendingCalls never misses the call
        // between queue and sending.
        ++inFlight_;
        lock.unlock();
        call.reply = Send(call);
        call.body = nullptr;
        lock.lock();
        // One step, so a reply is never counted both as answered and as in flight.
        answered_.push_back(std::move(call));
        --inFlight_;
    }
}

void BackendClient::Probe() {
    auto result = http_->Get("/healthz");
    // Only status 200 counts here, while in Send an HTTP response of any status marks the backend
    // available.
    available_ = result && result->status == 200;
}

// Runs on the worker without the mutex. The token is checked at sending time, not when the call is
// made, so calls queued right behind a sign-in can already use its session. If that sign-in failed
// and no earlier token is held, they are answered NOT_SIGNED_IN without any traffic.
BackendReply BackendClient::Send(Call& call) {
    const char* what = KindName(static_cast<int>(call.kind));
    httplib::Headers headers;
    if (call.kind == Kind::Auth) {
        if (settings_.deviceId.empty())
            return BackendReply::Failure("NO_DEVICE_ID", "this device has no id to sign in with");
    } else {
        if (token_.empty()) return BackendReply::Failure("NOT_SIGNED_IN", "sign the device in first");
        headers.emplace("Authorization", "Bearer " + token_);
        if (!call.idempotencyKey.empty()) headers.emplace("Idempotency-Key", call.idempotencyKey);
    }

    auto result = http_->Post(call.path, headers, call.body.dump(), "application/json");
    // No HTTP response arrived at all; error statuses are handled further down.
    if (!result) {
        available_ = false;
        const httplib::Error error = result.error();
        const bool timedOut = error == httplib::Error::Read || error == httplib::Error::Write ||
                              error == httplib::Error::ConnectionTimeout;
        const bool canceled = error == httplib::Error::Canceled;
        Log::Warning("Backend {0} failed: {1}", what, httplib::to_string(error));
        if (canceled) return BackendReply::Failure("CANCELED", "the client is shutting down");
        if (timedOut) return BackendReply::Failure("TIMEOUT", "the backend did not answer in time");
        return BackendReply::Failure("UNREACHABLE", "the backend cannot be reached");
    }
    available_ = true;

    // With exceptions turned off, malformed text yields a discarded value; a throw here would
    // escape the worker thread and end the program.
    nlohmann::json body = nlohmann::json::parse(result->body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        Log::Warning("Backend {0}: answer {1} is not a JSON object", what, result->status);
        return BackendReply::Failure("BAD_REPLY", "the backend's answer is not a JSON object",
                                     result->status);
    }

    BackendReply reply;
    reply.httpStatus = result->status;
    // An error in the body counts even with a 2xx status, and takes precedence over the generic
    // HTTP_STATUS error: a 503 without an "error" member gets the generic one.
    if (auto it = body.find("error"); it != body.end() && !it->is_null()) reply.errors = *it;
    if (reply.errors.is_null() && (result->status < 200 || result->status > 299))
        reply.errors = {{"code", "HTTP_STATUS"},
                        {"message", "the backend answered " + std::to_string(result->status)}};
    // Later calls are then refused locally until a new sign-in succeeds.
    if (result->status == 401) token_.clear();

    if (call.kind == Kind::Auth) {
        auto token = body.find("authToken");
        if (token != body.end() && token->is_string() && reply.errors.is_null()) {
            token_ = token->get<std::string>();
        } else if (reply.errors.is_null()) {
            reply.errors = {{"code", "BAD_REPLY"}, {"message", "the sign-in answer carries no session"}};
        }
        // Erased for failed sign-ins as well, and before the body moves into the reply, so
        // callbacks never see the token.
        body.erase("authToken");
    }
    reply.body = std::move(body);
    if (reply.HasErrors()) Log::Warning("Backend {0} {1}: {2}", what, call.path, reply.ErrorsJSONString());
    return reply;
}

}  // namespace kestrel
