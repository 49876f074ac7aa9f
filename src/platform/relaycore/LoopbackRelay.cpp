#include "platform/relaycore/LoopbackRelay.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kestrel::relay {

LoopbackRelay::LoopbackRelay(RelayConfig config, std::uint32_t seed) : seed_(seed) {
    RelaySink sink;
    sink.send = [this](std::span<const PeerId> to, std::span<const std::uint8_t> bytes, bool reliable) {
        for (PeerId id : to) {
            auto it = links_.find(id);
            if (it == links_.end() || it->second->cut) continue;
            it->second->down.Send(bytes, reliable, eventMs_);
        }
    };
    sink.disconnect = [this](PeerId id) {
        auto it = links_.find(id);
        if (it != links_.end()) it->second->closing = true;
    };
    core_ = std::make_unique<RelayCore>(std::move(config), std::move(sink), seed);
}

std::shared_ptr<LoopbackRelay> LoopbackRelay::Create(RelayConfig config, std::uint32_t seed) {
    return std::shared_ptr<LoopbackRelay>(new LoopbackRelay(std::move(config), seed));
}

RelayConfig LoopbackRelay::OfflineConfig(int sendRate) {
    RelayConfig config;
    config.sendRate = sendRate > 0 ? sendRate : config.sendRate;
    config.peerTimeoutMs = std::numeric_limits<std::int64_t>::max();
    config.joinCreatesRoom = true;
    config.defaultRoomName = "offline room";
    return config;
}

std::unique_ptr<IClientTransport> LoopbackRelay::OfflineTransport(int sendRate) {
    return Create(OfflineConfig(sendRate))->NewTransport();
}

std::unique_ptr<LoopbackTransport> LoopbackRelay::NewTransport(const NetworkConditions& conditions) {
    return std::make_unique<LoopbackTransport>(shared_from_this(), conditions);
}

std::shared_ptr<LoopbackRelay::Link> LoopbackRelay::Open(const NetworkConditions& conditions) {
    auto link = std::make_shared<Link>();
    link->id = nextId_++;
    // Two generators per link, apart from every other link's.
    link->up = NetworkSimulator(conditions, seed_ * 7919u + link->id * 2u);
    link->down = NetworkSimulator(conditions, seed_ * 7919u + link->id * 2u + 1u);
    links_[link->id] = link;
    eventMs_ = now_;
    core_->OnConnected(link->id, CoreTime(now_));
    return link;
}

void LoopbackRelay::Close(Link& link, bool goodbye) {
    if (link.closed) return;
    eventMs_ = now_;
    // What the client sent before it hung up still reaches the relay, then the goodbye.
    while (link.up.inFlight() > 0) {
        auto packet = link.up.Receive(std::numeric_limits<std::int64_t>::max());
        if (!link.cut && core_->HasPeer(link.id)) core_->OnReceive(link.id, packet->bytes, CoreTime(now_));
    }
    // Over a cut link the goodbye is lost too: the relay times the peer out.
    if (!link.cut && core_->HasPeer(link.id)) core_->OnDisconnected(link.id, CoreTime(now_), goodbye);
    link.down.Clear();
    link.closed = true;
    link.closedAtMs = now_;
    links_.erase(link.id);
}

std::int64_t LoopbackRelay::CoreTime(std::int64_t netMs) {
    coreNow_ = std::max(coreNow_, netMs + clockOffsetMs_);
    return coreNow_;
}

void LoopbackRelay::Deliver(Link& link, const NetworkSimulator::Packet& packet) {
    if (link.cut || !core_->HasPeer(link.id)) return;
    // The answers leave when the message arrived, not when the relay was pumped.
    eventMs_ = std::max(packet.deliverAtMs, coreNow_ - clockOffsetMs_);
    core_->OnReceive(link.id, packet.bytes, CoreTime(packet.deliverAtMs));
    eventMs_ = now_;
}

void LoopbackRelay::Pump(std::int64_t nowMs) {
    now_ = std::max(now_, nowMs);
    eventMs_ = now_;
    // Earliest first across all links, so the core sees one ordered stream of arrivals.
    for (;;) {
        Link* next = nullptr;
        std::int64_t at = 0;
        for (auto& [id, link] : links_) {
            auto due = link->up.NextDeliveryMs();
            if (due && *due <= now_ && (!next || *due < at)) {
                next = link.get();
                at = *due;
            }
        }
        if (!next) break;
        auto packet = next->up.Receive(now_);
        Deliver(*next, *packet);
    }
    core_->Tick(CoreTime(now_));
    core_->Flush(CoreTime(now_));  // the rooms whose send tick has come
    // Goodbyes that have arrived.
    std::vector<std::shared_ptr<Link>> leaving;
    for (auto& [id, link] : links_)
        if (link->goodbyeAtMs >= 0 && link->goodbyeAtMs <= now_) leaving.push_back(link);
    for (auto& link : leaving) Close(*link, true);
    // Links whose transport is gone leave once the relay has dropped their peer.
    for (auto it = links_.begin(); it != links_.end();) {
        if (it->second->abandoned && !core_->HasPeer(it->first)) {
            it->second->closed = true;
            it = links_.erase(it);
        } else {
            ++it;
        }
    }
}

PeerId LoopbackRelay::ConnectRaw() {
    return Open(NetworkConditions{})->id;
}

void LoopbackRelay::SendRaw(PeerId peer, std::span<const std::uint8_t> bytes) {
    eventMs_ = now_;
    if (core_->HasPeer(peer)) core_->OnReceive(peer, bytes, CoreTime(now_));
}

bool LoopbackRelay::Closing(PeerId peer) const {
    auto it = links_.find(peer);
    return it != links_.end() && it->second->closing;
}

// ---------------------------------------------------------------- transport

LoopbackTransport::LoopbackTransport(std::shared_ptr<LoopbackRelay> relay, NetworkConditions conditions)
    : relay_(std::move(relay)), conditions_(conditions) {}

LoopbackTransport::~LoopbackTransport() {
    if (!link_ || link_->closed) return;
    if (link_->goodbyeAtMs >= 0 && link_->goodbyeAtMs <= relay_->now_) {
        relay_->Close(*link_, true);  // the goodbye has arrived: the relay is only slow to see it
        return;
    }
    if (!link_->closing && link_->up.LosesDatagram()) {
        link_->cut = true;
        link_->abandoned = true;  // the relay keeps the peer until it times out
        return;
    }
    relay_->now_ = std::max(relay_->now_, now_);
    relay_->Close(*link_, false);
}

bool LoopbackTransport::Connect(const std::string&, std::uint16_t) {
    Disconnect();
    if (cut_) {
        link_.reset();
        pendingConnect_ = true;
        return true;
    }
    relay_->now_ = std::max(relay_->now_, now_);
    link_ = relay_->Open(conditions_);
    // The handshake takes one round trip.
    link_->connectAtMs = now_ + 2 * std::max(conditions_.latencyMs, 0);
    return true;
}

void LoopbackTransport::Disconnect() {
    pendingConnect_ = false;
    if (!link_ || link_->closed || link_->goodbyeAtMs >= 0) return;
    relay_->now_ = std::max(relay_->now_, now_);
    if (link_->cut || !link_->connectReported || link_->up.conditions().latencyMs <= 0) {
        relay_->Close(*link_, true);  // Disconnected follows at the next Service
        return;
    }
    link_->goodbyeAtMs = now_ + link_->up.conditions().latencyMs;
}

void LoopbackTransport::Abandon() {
    pendingConnect_ = false;
    if (link_ && !link_->closed) {
        link_->cut = true;
        link_->abandoned = true;
    }
    link_.reset();
}

bool LoopbackTransport::Send(std::span<const std::uint8_t> bytes, bool reliable) {
    if (!link_ || link_->closed || !link_->connectReported) return false;
    if (!link_->cut) link_->up.Send(bytes, reliable, now_);
    return true;
}

void LoopbackTransport::AdvanceTime(std::int64_t nowMs) {
    now_ = std::max(now_, nowMs);
}

void LoopbackTransport::Service(const Handler& handler, int) {
    if (pendingConnect_ && !cut_) {
        pendingConnect_ = false;
        Connect("", 0);
    }
    if (!link_ || link_->closeReported) return;
    std::shared_ptr<LoopbackRelay::Link> link = link_;  // a callback may reconnect
    relay_->Pump(now_);
    if (!link->closed && !link->closing && !link->connectReported && now_ >= link->connectAtMs) {
        link->connectReported = true;
        handler(TransportEvent::Connected, {});
        relay_->Pump(now_);  // on a perfect link the greeting is answered in this Service
    }
    // Only what is due now: answers to what the callbacks send come in a later Service.
    std::vector<NetworkSimulator::Packet> due;
    while (auto packet = link->down.Receive(now_)) due.push_back(std::move(*packet));
    for (const auto& packet : due) {
        if (link_ != link || link->closed) return;
        handler(TransportEvent::Received, packet.bytes);
    }
    if (link_ != link) return;
    if (link->closing && link->down.inFlight() == 0) relay_->Close(*link, false);
    // A goodbye of the client's own is acknowledged one way later.
    const std::int64_t ackMs =
        link->goodbyeAtMs >= 0 ? link->closedAtMs + std::max(link->down.conditions().latencyMs, 0) : 0;
    if (link->closed && !link->closeReported && now_ >= ackMs) {
        link->closeReported = true;
        handler(TransportEvent::Disconnected, {});
    }
}

void LoopbackTransport::SetConditions(const NetworkConditions& conditions) {
    conditions_ = conditions;
    if (!link_) return;
    link_->up.SetConditions(conditions);
    link_->down.SetConditions(conditions);
}

void LoopbackTransport::SetCut(bool cut) {
    cut_ = cut;
    if (link_ && !link_->closed) link_->cut = cut;
}

}  // namespace kestrel::relay
