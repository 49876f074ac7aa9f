// kestrel-plain-relay: the simplest relay that serves kestrel-loadtest, for comparing figures
// under the same load. One ENet host, one thread; it greets clients, puts them in rooms by
// name and forwards each stream update and event at once to every other member of the room,
// one packet per receiver, with nothing batched, coalesced or timed: what ENet does with the
// packets queued for a peer between two services is all the batching there is. It keeps no
// lobby, properties, rejoin or limits beyond ENet's: a benchmark baseline, not a server.
#include "platform/net/Frame.h"
#include "platform/net/Message.h"
#include "platform/net/NetEnums.h"
#include "platform/net/OpCode.h"
#include "platform/net/ParamKey.h"

#include <enet/enet.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace kestrel;

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// Steady clock time has an arbitrary start but never runs backwards, so only the difference
// between two of these values means anything.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// State of one connection, held in main's map and reached through peer->data. Leave clears the
// room but not the actor number, so the number counts only while room is not empty.
struct Member {
    ENetPeer* peer = nullptr;
    std::string room;  // empty: in none
    int actor = 0;
};

// Numbers are handed out upwards and not reused while the room lives: after 1, 2 and 3 join and 2
// leaves, the next member is 4.
struct PlainRoom {
    std::map<int, ENetPeer*> actors;
    int nextActor = 1;
    int maxPlayers = 0;
};

// Receive splits a packet into records, handing messages to Handle, and updates and events to
// Forward. The rooms hold bare peer pointers and there is no lock, so calls must come from the
// thread that services the host, and a member must pass through Leave before its peer goes.
class PlainRelay {
public:
    explicit PlainRelay(ENetHost* host) : host_(host) {}

    void Receive(ENetPeer* peer, std::span<const std::uint8_t> bytes) {
        auto* m = static_cast<Member*>(peer->data);
        if (!m) return;
        FrameReader reader(bytes);
        FrameReader::Record r;
        while (reader.Next(r)) {
            switch (r.kind) {
                case FrameRecord::Message:
                    if (auto msg = Message::Decode(r.message)) Handle(*m, *msg);
                    break;
                case FrameRecord::Update:
                    // The actor number comes from the relay's own record of the sender, not from
                    // the packet. The time is read anew for each receiver's frame.
                    Forward(
                        *m,
                        [&](FrameWriter& w) {
                            w.TimeBase(NowMs());
                            w.StreamData(m->actor, r.update.view, r.update.sent, r.update.data);
                        },
                        false);
                    break;
                case FrameRecord::Event:
                    Forward(
                        *m, [&](FrameWriter& w) { w.EventData(m->actor, r.event.code, r.event.data); },
                        !(r.event.flags & EventFlags::Unreliable));
                    break;
                default:
                    break;
            }
        }
    }

    // Does nothing on a second call, so a client that sends LeaveRoom and then disconnects is
    // announced as gone once. The name is cleared only after the lookup that needs it.
    void Leave(Member& m) {
        if (m.room.empty()) return;
        auto it = rooms_.find(m.room);
        m.room.clear();
        if (it == rooms_.end()) return;
        it->second.actors.erase(m.actor);
        Message left(OpCode::PlayerLeft);
        left.Set(ParamKey::ActorNumber, static_cast<std::int32_t>(m.actor));
        for (const auto& [a, p] : it->second.actors) Send(p, left, true);
        // The last member out takes the room with it; a later join by the same name starts again
        // with actor 1.
        if (it->second.actors.empty()) rooms_.erase(it);
    }

private:
    void Send(ENetPeer* to, const Message& m, bool reliable) {
        FrameWriter w;
        w.Message(m.Encode());
        SendFrame(to, w, reliable);
    }
    // Reliable frames use channel 0 and unreliable ones channel 1, so an update does not wait
    // behind a reliable packet being resent.
    void SendFrame(ENetPeer* to, const FrameWriter& w, bool reliable) {
        ENetPacket* p =
            enet_packet_create(w.bytes().data(), w.bytes().size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        // A queued packet belongs to ENet; one that enet_peer_send refuses still belongs to the
        // caller and would leak if not destroyed here.
        if (p && enet_peer_send(to, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
    }
    // Calls write once per receiver, each time with a new frame, so write must be repeatable: one
    // update in a room of 20 makes 19 packets. A sender in no room reaches nobody.
    template <class Write>
    void Forward(const Member& from, Write&& write, bool reliable) {
        if (from.room.empty()) return;
        auto it = rooms_.find(from.room);
        if (it == rooms_.end()) return;
        for (const auto& [a, p] : it->second.actors) {
            if (a == from.actor) continue;
            FrameWriter w;
            write(w);
            SendFrame(p, w, reliable);
        }
    }
    void Handle(Member& m, const Message& msg) {
        switch (msg.op()) {
            case OpCode::Connect: {
                Message w(OpCode::Welcome);
                w.Set(ParamKey::ServerTime, NowMs())
                    .Set(ParamKey::SendRate, std::int32_t{10})
                    .Set(ParamKey::ProtocolVersion, kProtocolVersion)
                    .Set(ParamKey::MaxMessageBytes, std::int32_t{8192});
                Send(m.peer, w, true);
                break;
            }
            case OpCode::Ping: {
                // Stays 0 if the ping carries no time. The value is echoed so the client can
                // subtract: sent at 1000, answered at 1040, a round trip of 40 ms.
                std::int64_t clientTime = 0;
                msg.Get(ParamKey::ClientTime, clientTime);
                Message pong(OpCode::Pong);
                pong.Set(ParamKey::ClientTime, clientTime).Set(ParamKey::ServerTime, NowMs());
                Send(m.peer, pong, false);
                break;
            }
            case OpCode::CreateRoom:
            case OpCode::JoinRoom: {
                std::string name;
                std::int32_t max = 0;
                msg.Get(ParamKey::RoomName, name);
                msg.Get(ParamKey::MaxPlayers, max);
                // Ignored without a reply. An empty name has to be kept out because an empty
                // Member::room means being in no room.
                if (!m.room.empty() || name.empty()) break;
                // Makes the room if the name is new, for JoinRoom as well as CreateRoom. This must
                // follow the check above: a room that nobody then entered would not be erased by
                // Leave.
                PlainRoom& room = rooms_[name];
                if (msg.op() == OpCode::CreateRoom) room.maxPlayers = max;
                m.room = name;
                m.actor = room.nextActor++;
                // Added before the list is built, so the newcomer finds itself in it and
                // room.actors.begin() below is valid.
                room.actors[m.actor] = m.peer;
                Value::Array players;
                for (const auto& [a, p] : room.actors)
                    players.push_back(
                        Value(Value::Array{Value(static_cast<std::int32_t>(a)), Value(Properties{})}));
                Message joined(OpCode::RoomJoined);
                // The master is the lowest number present, as the map is ordered: when 1 has left
                // a room of 1, 2 and 3, a newcomer is told 2.
                joined.Set(ParamKey::RoomName, name)
                    .Set(ParamKey::MaxPlayers, static_cast<std::int32_t>(room.maxPlayers))
                    .Set(ParamKey::IsOpen, true)
                    .Set(ParamKey::IsVisible, true)
                    .Set(ParamKey::Players, std::move(players))
                    .Set(ParamKey::MasterClient, static_cast<std::int32_t>(room.actors.begin()->first))
                    .Set(ParamKey::ActorNumber, static_cast<std::int32_t>(m.actor))
                    .Set(ParamKey::ServerTime, NowMs());
                Send(m.peer, joined, true);
                Message entered(OpCode::PlayerJoined);
                entered.Set(ParamKey::ActorNumber, static_cast<std::int32_t>(m.actor))
                    .Set(ParamKey::PlayerProperties, Properties{});
                for (const auto& [a, p] : room.actors)
                    if (a != m.actor) Send(p, entered, true);
                break;
            }
            case OpCode::LeaveRoom:
                Leave(m);
                break;
            default:
                break;
        }
    }

    ENetHost* host_;
    std::map<std::string, PlainRoom> rooms_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    std::uint16_t port = 5055;
    std::size_t maxPeers = 4095;
    CLI::App app{
        "kestrel-plain-relay: a plain one-thread ENet relay (each update forwarded at once to "
        "every other member) to compare kestrel-relay with under kestrel-loadtest"};
    app.add_option("--host", host, "address to listen on")->capture_default_str();
    app.add_option("--port", port, "UDP port")->capture_default_str();
    app.add_option("--max-peers", maxPeers, "connections at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 4095));
    CLI11_PARSE(app, argc, argv);
    if (enet_initialize() != 0) return 1;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, host.c_str()) != 0) {
        std::fprintf(stderr, "kestrel-plain-relay: cannot use host %s\n", host.c_str());
        return 2;
    }
    address.port = port;
    ENetHost* enet = enet_host_create(&address, maxPeers, 2, 0, 0);
    if (!enet) {
        std::fprintf(stderr, "kestrel-plain-relay: cannot bind udp://%s:%u\n", host.c_str(), port);
        return 1;
    }
    // The same socket buffers as kestrel-relay's.
    enet_socket_set_option(enet->socket, ENET_SOCKOPT_RCVBUF, 8 << 20);
    enet_socket_set_option(enet->socket, ENET_SOCKOPT_SNDBUF, 8 << 20);
    std::printf("kestrel-plain-relay: listening on udp://%s:%u\n", host.c_str(), port);
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    PlainRelay relay(enet);
    // peer->data points into this map, whose nodes stay put while others are added or erased; a
    // vector would leave those pointers dangling when it grew.
    std::map<ENetPeer*, Member> members;
    while (!g_stop) {
        ENetEvent ev;
        // Waits up to 5 ms for a first event; the inner loop then takes those already queued
        // without waiting.
        int r = enet_host_service(enet, &ev, 5);
        while (r > 0) {
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT: {
                    // With a deceleration of 0, ENet's throttle does not fall when round trips
                    // grow, so unreliable packets are not dropped for that reason.
                    enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                                 ENET_PEER_PACKET_THROTTLE_SCALE, 0);
                    Member& m = members[ev.peer];
                    // ENet reuses peer slots, so the same pointer can come back for another client
                    // and must start in no room.
                    m = Member{};
                    m.peer = ev.peer;
                    ev.peer->data = &m;
                    break;
                }
                case ENET_EVENT_TYPE_RECEIVE:
                    relay.Receive(ev.peer,
                                  std::span<const std::uint8_t>(ev.packet->data, ev.packet->dataLength));
                    enet_packet_destroy(ev.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    if (auto it = members.find(ev.peer); it != members.end()) {
                        relay.Leave(it->second);
                        members.erase(it);
                    }
                    ev.peer->data = nullptr;
                    break;
                default:
                    break;
            }
            r = enet_host_check_events(enet, &ev);
        }
        enet_host_flush(enet);
    }
    enet_host_destroy(enet);
    enet_deinitialize();
    return 0;
}
