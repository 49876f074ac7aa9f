/*
 * Clients and a relay core are joined by plain function calls. A client's send runs the core at
 * once, and the core's output is copied into the inbox of each addressed link, where it waits
 * until that client is serviced. The relay, a client's transport and the test can share one link
 * object, through which the test can cut the line or look at what has arrived. Drops are marked
 * first and reported only after the queued messages. A listener that notes its callbacks gives
 * tests something to compare.
 */
#pragma once
// Clients and a RelayCore in one process without sockets: each client's transport hands
// its bytes to the core, the core's answers queue up per client until that client is
// serviced. Time is whatever the test says.
#include "platform/net/IClientTransport.h"
#include "platform/net/RealtimeClient.h"
#include "platform/relaycore/RelayCore.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace kestrel::test {

class LocalRelay {
public:
    // The sink's callbacks capture this object's address, so it must not be moved once built.
    explicit LocalRelay(relay::RelayConfig config = {}) {
        relay::RelaySink sink;
        // The bytes are copied for each receiver, because the span is only borrowed for the call.
        // Ids without an open link are skipped, and the last argument is ignored: everything
        // arrives, in order.
        sink.send = [this](std::span<const relay::PeerId> to, std::span<const std::uint8_t> bytes, bool) {
            for (auto id : to) {
                auto it = links_.find(id);
                if (it != links_.end() && it->second->open) it->second->inbox.emplace_back(bytes.begin(), bytes.end());
            }
        };
        sink.disconnect = [this](relay::PeerId id) {
            auto it = links_.find(id);
            // Only marks the link. It stays open and registered until the client's next Service,
            // so messages queued before the drop are still delivered.
            if (it != links_.end()) it->second->closing = true;
        };
        core_ = std::make_unique<relay::RelayCore>(config, sink);
    }

    // The state of one connection, held through shared pointers so that a test can go on reading
    // it after the relay has forgotten the link.
    struct Link {
        relay::PeerId id = 0;
        bool open = false;
        bool closing = false;   // the relay dropped us: report once the inbox is drained
        bool justOpened = false;
        bool silent = false;    // pretend the network is cut: nothing goes out
        std::deque<std::vector<std::uint8_t>> inbox;
    };

    class Transport : public IClientTransport {
    public:
        Transport(LocalRelay& relay, std::shared_ptr<Link> link) : relay_(relay), link_(std::move(link)) {}
        // The address is ignored. Each call takes a new id, so a reconnecting client is a new peer
        // to the core. The link is registered before the core hears of it, so an answer sent from
        // inside OnConnected finds its inbox.
        bool Connect(const std::string&, std::uint16_t) override {
            link_->id = relay_.nextId_++;
            link_->open = true;
            link_->closing = false;
            link_->justOpened = true;
            relay_.links_[link_->id] = link_;
            relay_.core_->OnConnected(link_->id, relay_.now);
            return true;
        }
        // The core is told at once, while the client's own handler hears Disconnected at its next
        // Service.
        void Disconnect() override {
            if (!link_->open) return;
            relay_.core_->OnDisconnected(link_->id, relay_.now);
            link_->closing = true;
        }
        // The core handles the bytes before this returns. A silent link still reports success, as
        // a sender on a cut network would see it; its inbox keeps filling, since only the outgoing
        // side is stopped.
        bool Send(std::span<const std::uint8_t> bytes, bool) override {
            if (!link_->open) return false;
            if (!link_->silent) relay_.core_->OnReceive(link_->id, bytes, relay_.now);
            return true;
        }
        // Reports in a fixed order: Connected, then the queued messages, then Disconnected. It
        // never waits, so the timeout argument has no use.
        void Service(const Handler& handler, int) override {
            if (link_->justOpened) {
                link_->justOpened = false;
                handler(TransportEvent::Connected, {});
            }
            while (!link_->inbox.empty()) {
                // Taken out of the queue before the handler runs, because the handler may send and
                // so append to this same inbox. Such answers are delivered in this same loop.
                auto bytes = std::move(link_->inbox.front());
                link_->inbox.pop_front();
                handler(TransportEvent::Received, bytes);
            }
            if (link_->closing && link_->open) {
                link_->open = false;
                // Unregistered before the handler is called, so a handler that connects again
                // right away gets a new entry that nothing here removes.
                relay_.links_.erase(link_->id);
                handler(TransportEvent::Disconnected, {});
            }
        }

    private:
        // A plain reference: the relay must outlive every client made from it.
        LocalRelay& relay_;
        std::shared_ptr<Link> link_;
    };

    // A new client wired to this relay (not yet connected).
    std::unique_ptr<RealtimeClient> NewClient(std::shared_ptr<Link>* linkOut = nullptr) {
        auto link = std::make_shared<Link>();
        // Gives the test a share in the link, for instance to set `silent` later.
        if (linkOut) *linkOut = link;
        return std::make_unique<RealtimeClient>(std::make_unique<Transport>(*this, link));
    }

    // Raw access for hostile peers.
    relay::PeerId ConnectRaw(std::shared_ptr<Link>& link) {
        // No client services this link: the core's output piles up in its inbox, and a drop shows
        // only as `closing`.
        link = std::make_shared<Link>();
        link->id = nextId_++;
        link->open = true;
        links_[link->id] = link;
        core_->OnConnected(link->id, now);
        return link->id;
    }
    void SendRaw(relay::PeerId id, std::span<const std::uint8_t> bytes) { core_->OnReceive(id, bytes, now); }

    relay::RelayCore& core() { return *core_; }
    // Handed to the core with each call; it moves only when a test changes it.
    std::int64_t now = 0;

private:
    std::unique_ptr<relay::RelayCore> core_;
    std::map<relay::PeerId, std::shared_ptr<Link>> links_;
    // Starts at 1 because a link that was never connected holds 0. Ids are not used again.
    relay::PeerId nextId_ = 1;
};

// A listener that records what happened, in order.
class Recorder : public IRealtimeListener {
public:
    // One word per callback, with the actor number where a player is concerned, such as "enter 2".
    // Events and room lists do not appear here but in their own vectors.
    std::vector<std::string> log;
    std::vector<EventData> events;
    std::vector<RoomInfo> roomUpdates;
    ErrorCode lastError = ErrorCode::Ok;
    std::string lastErrorText;
    std::string disconnectReason;

    void OnConnectedToMaster() override { log.push_back("connected"); }
    void OnDisconnected(const std::string& reason) override {
        disconnectReason = reason;
        log.push_back("disconnected");
    }
    void OnJoinedLobby() override { log.push_back("lobby"); }
    void OnRoomListUpdate(const std::vector<RoomInfo>& changed) override {
        // Successive updates are appended, so this is the history of changes and not the current
        // list of rooms.
        roomUpdates.insert(roomUpdates.end(), changed.begin(), changed.end());
    }
    void OnCreatedRoom() override { log.push_back("created"); }
    void OnCreateRoomFailed(ErrorCode c, const std::string& m) override { Fail("createFailed", c, m); }
    void OnJoinedRoom() override { log.push_back("joined"); }
    void OnJoinRoomFailed(ErrorCode c, const std::string& m) override { Fail("joinFailed", c, m); }
    void OnJoinRandomFailed(ErrorCode c, const std::string& m) override { Fail("randomFailed", c, m); }
    void OnLeftRoom() override { log.push_back("left"); }
    void OnPlayerEnteredRoom(const Player& p) override { log.push_back("enter " + std::to_string(p.actorNumber)); }
    void OnPlayerLeftRoom(const Player& p) override { log.push_back("leave " + std::to_string(p.actorNumber)); }
    void OnMasterClientSwitched(const Player& p) override { log.push_back("master " + std::to_string(p.actorNumber)); }
    void OnRoomPropertiesUpdate(const Properties&) override { log.push_back("roomProps"); }
    void OnPlayerPropertiesUpdate(const Player& p, const Properties&) override {
        log.push_back("playerProps " + std::to_string(p.actorNumber));
    }
    void OnEvent(const EventData& e) override { events.push_back(e); }
    void OnError(ErrorCode c, const std::string& m) override { Fail("error", c, m); }

    // Compares whole entries, so "enter 1" does not match "enter 12". It searches the entire
    // history, including what happened before the step under test.
    bool Saw(const std::string& what) const {
        for (const auto& l : log) {
            if (l == what) return true;
        }
        return false;
    }

private:
    // The code and text of the latest failure overwrite those of an earlier one; the log keeps the
    // kind of each.
    void Fail(const char* what, ErrorCode c, const std::string& m) {
        log.push_back(what);
        lastError = c;
        lastErrorText = m;
    }
};

}  // namespace kestrel::test
