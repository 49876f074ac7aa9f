// Following a relay's redirect: a join by name of a room that another relay process serves
// (or a random join that found one there) is answered with RoomElsewhere, the room and that
// relay's address; the client says goodbye, connects there and joins the room, so the caller
// sees one join that succeeds or fails. A relay with several endpoints may answer the Connect
// itself with RoomElsewhere and the address of one with more room: the client connects there
// instead, and the caller sees one connection.
#include "platform/base/Log.h"
#include "platform/net/RealtimeClient.h"

namespace kestrel {

namespace {
// HOST:PORT (a bracketed IPv6 host allowed); false when it is not one.
bool SplitAddress(const std::string& address, std::string& host, std::uint16_t& port) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == address.size() || colon + 6 < address.size())
        return false;
    const std::string digits = address.substr(colon + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
    const int value = std::stoi(digits);
    if (value < 1 || value > 65535) return false;
    host = address.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    port = static_cast<std::uint16_t>(value);
    return true;
}
}  // namespace

bool RealtimeClient::BeginRedirect(const Message& error) {
    std::string address, text;
    error.Get(ParamKey::ErrorMessage, text);
    Redirect r;
    if (offline_ || !transport_ || !error.Get(ParamKey::RelayAddress, address) ||
        !SplitAddress(address, r.host, r.port)) {
        Log::Error("realtime: the relay sent the join elsewhere without a usable address: {0}", text);
        return false;
    }
    if (++redirects_ > kMaxRedirects) {
        Log::Error("realtime: not following redirect {0} in a row: {1}", redirects_, text);
        return false;
    }
    std::uint8_t op = 0;
    error.Get(ParamKey::RequestOp, op);
    const bool random = op == static_cast<std::uint8_t>(OpCode::JoinRandomRoom);
    // A random join is sent to the room it found; a join by name to the room it named.
    if (!error.Get(ParamKey::RoomName, r.room) || r.room.empty())
        r.room = random ? std::string() : lastJoinRoom_;
    if (r.room.empty()) return false;
    redirectedRandom_ = random;
    Log::Info("realtime: {0}; moving there", text);
    redirect_ = std::move(r);
    state_ = ClientState::Connecting;
    inLobby_ = false;
    roomList_.clear();
    lastHeardMs_ = -1;
    transport_->Disconnect();
    return true;
}

bool RealtimeClient::BeginMove(const Message& error) {
    std::string address, text, host;
    std::uint16_t port = 0;
    error.Get(ParamKey::ErrorMessage, text);
    if (offline_ || !transport_ || !error.Get(ParamKey::RelayAddress, address) ||
        !SplitAddress(address, host, port))
        return false;
    if (state_ == ClientState::Reconnecting) {
        // The next attempt goes to the endpoint with room; the rejoin itself is unchanged.
        Log::Info("realtime: {0}; rejoining there", text);
        host_ = host;
        port_ = port;
        transport_->Disconnect();
        attemptStartMs_ = -1;
        nextAttemptMs_ = 0;
        return true;
    }
    if (state_ != ClientState::Connecting || (redirect_ && redirect_->leaving)) return false;
    if (++redirects_ > kMaxRedirects) {
        Log::Error("realtime: not following redirect {0} in a row: {1}", redirects_, text);
        return false;
    }
    Log::Info("realtime: {0}; connecting there", text);
    Redirect r;
    r.host = std::move(host);
    r.port = port;
    if (redirect_) r.room = redirect_->room;  // sent on by the relay a join was sent to: the join goes along
    redirect_ = std::move(r);
    lastHeardMs_ = -1;
    transport_->Disconnect();
    return true;
}

bool RealtimeClient::RedirectDisconnected(std::int64_t now) {
    (void)now;
    if (!redirect_ || disconnecting_) return false;
    if (redirect_->leaving) {
        redirect_->leaving = false;
        redirect_->connectNow = true;  // not from inside the transport's own service
        return true;
    }
    const std::string reason = redirect_->room.empty()
                                   ? fmt::format("cannot reach the relay at {0}:{1} it was sent to",
                                                 redirect_->host, redirect_->port)
                                   : fmt::format("cannot reach the relay at {0}:{1} that serves room '{2}'",
                                                 redirect_->host, redirect_->port, redirect_->room);
    Lost(reason);
    return true;
}

void RealtimeClient::ServiceRedirect(std::int64_t now) {
    redirect_->connectNow = false;
    host_ = redirect_->host;
    port_ = redirect_->port;
    nextPingMs_ = now;
    outReliable_.Clear();  // meant for the relay left behind
    outUnreliable_.Clear();
    if (!transport_->Connect(host_, port_)) {
        Lost(fmt::format("cannot connect to the relay at {0}:{1}", host_, port_));
        return;
    }
}

bool RealtimeClient::RedirectWelcomed() {
    if (!redirect_ || redirect_->leaving) return false;
    const std::string room = redirect_->room;
    redirect_.reset();
    if (room.empty()) {  // a move at connect: this welcome is the connection's own
        redirects_ = 0;
        return false;
    }
    state_ = ClientState::ConnectedToMaster;
    if (!JoinRoom(room)) {
        if (transport_) transport_->Disconnect();
        Lost(fmt::format("could not send the join of room '{0}' to the relay serving it", room));
    }
    return true;
}

}  // namespace kestrel
