/*
 * Records the events a client transport reports and plays them back later without a network. Both
 * classes stand in for IClientTransport, so the client above them needs no change. They share a
 * clock made of Service calls: the recorder stamps each event with the number of the call that
 * delivered it, and the player releases it in the call of the same number. A replay therefore
 * matches only if the client calls Service in the same rhythm as when recording.
 */
#include "flow/NetworkTape.h"

namespace kestrel {

namespace {

class TapeRecorder : public IClientTransport {
public:
    TapeRecorder(std::unique_ptr<IClientTransport> inner, std::shared_ptr<NetworkTape> tape)
        : inner_(std::move(inner)), tape_(std::move(tape)) {}
    bool Connect(const std::string& host, std::uint16_t port) override { return inner_->Connect(host, port); }
    void Disconnect() override { inner_->Disconnect(); }
    void Abandon() override { inner_->Abandon(); }
    bool Send(std::span<const std::uint8_t> bytes, bool reliable) override {
        return inner_->Send(bytes, reliable);
    }
    void AdvanceTime(std::int64_t nowMs) override { inner_->AdvanceTime(nowMs); }
    void SetNetworkDown(bool down) override { inner_->SetNetworkDown(down); }
    void Service(const Handler& handler, int waitMs) override {
        // Counted even when no event arrives, since the empty rounds keep the spacing between
        // events.
        const std::uint64_t round = round_++;
        inner_->Service(
            [&](TransportEvent ev, std::span<const std::uint8_t> bytes) {
                NetworkTape::Entry entry;
                entry.at = round;
                entry.kind = ev == TransportEvent::Connected      ? NetworkTape::kConnected
                             : ev == TransportEvent::Disconnected ? NetworkTape::kDisconnected
                                                                  : NetworkTape::kReceived;
                // Copied because the span is only lent for the call, and stored before the handler
                // runs so the tape keeps the order of arrival.
                entry.bytes.assign(bytes.begin(), bytes.end());
                tape_->entries.push_back(std::move(entry));
                handler(ev, bytes);
            },
            waitMs);
    }

private:
    std::unique_ptr<IClientTransport> inner_;
    std::shared_ptr<NetworkTape> tape_;
    std::uint64_t round_ = 0;
};

class TapePlayer : public IClientTransport {
public:
    explicit TapePlayer(std::shared_ptr<const NetworkTape> tape) : tape_(std::move(tape)) {}
    // Only accepts the request; the client learns that it is connected when the recorded event
    // comes up in Service.
    bool Connect(const std::string&, std::uint16_t) override { return true; }
    void Disconnect() override {}
    bool Send(std::span<const std::uint8_t>, bool) override { return true; }
    void Service(const Handler& handler, int) override {
        const std::uint64_t round = round_++;
        const auto& entries = tape_->entries;
        // Entries at rounds 0, 3 and 3 come out as one in round 0, none in rounds 1 and 2, and two
        // in round 3. next_ only moves forward, so no entry is repeated, and after the last one
        // Service does nothing.
        for (; next_ < entries.size() && entries[next_].at <= round; ++next_) {
            const NetworkTape::Entry& e = entries[next_];
            const auto* data = reinterpret_cast<const std::uint8_t*>(e.bytes.data());
            handler(e.kind == NetworkTape::kConnected      ? TransportEvent::Connected
                    : e.kind == NetworkTape::kDisconnected ? TransportEvent::Disconnected
                                                           : TransportEvent::Received,
                    std::span<const std::uint8_t>(data, e.bytes.size()));
        }
    }

private:
    // Read-only and shared: the position is kept in the player, so several players can use one
    // tape.
    std::shared_ptr<const NetworkTape> tape_;
    std::size_t next_ = 0;
    std::uint64_t round_ = 0;
};

}  // namespace

std::unique_ptr<IClientTransport> NetworkTape::Recorder(std::unique_ptr<IClientTransport> inner,
                                                        std::shared_ptr<NetworkTape> tape) {
    return std::make_unique<TapeRecorder>(std::move(inner), std::move(tape));
}

std::unique_ptr<IClientTransport> NetworkTape::Player(std::shared_ptr<const NetworkTape> tape) {
    return std::make_unique<TapePlayer>(std::move(tape));
}

}  // namespace kestrel
