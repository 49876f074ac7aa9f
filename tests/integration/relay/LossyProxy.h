/*
 * Stands between a client and the relay with two loopback sockets: the client talks to the front
 * one, and the back one talks to the relay. Pump reads both, passes each datagram to Schedule,
 * which decides its loss, copies and delay, and then sends what is due from a shared queue. There
 * is no thread, so nothing moves unless Pump is called again and again. The same seed gives the
 * same series of draws, but which datagram meets which draw depends on arrival.
 */
#pragma once
// A UDP forwarder between one client and the relay that loses, duplicates, delays and
// reorders datagrams (seeded), so ENet's reliable channel can be checked under stress.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace kestrel::test {

class LossyProxy {
public:
    struct Settings {
        double loss = 0.2;
        double duplicate = 0.1;
        int delayMs = 5;
        int jitterMs = 10;
    };

    LossyProxy(std::uint16_t relayPort, Settings s, std::uint32_t seed) : settings_(s), rng_(seed) {
        front_ = Open(0);
        back_ = Open(0);
        relay_ = Address(relayPort);
        // Both sockets were opened on port 0, so the system chose their ports. The front one is
        // asked for here because the client must be given it.
        sockaddr_in a{};
        socklen_t len = sizeof(a);
        getsockname(front_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~LossyProxy() {
        close(front_);
        close(back_);
    }
    std::uint16_t port() const { return port_; }
    // From now on nothing gets through either way: a pulled cable.
    void Cut() { settings_.loss = 1.0; }

    // Moves whatever is waiting and releases what is due.
    void Pump() {
        auto now = Clock::now();
        std::uint8_t buf[2048];
        sockaddr_in from{};
        socklen_t len = sizeof(from);
        ssize_t n;
        while ((n = recvfrom(front_, buf, sizeof(buf), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len)) > 0) {
            client_ = from;
            haveClient_ = true;
            Schedule(back_, relay_, buf, static_cast<std::size_t>(n), now);
            // recvfrom overwrites len with the size of the sender's address, so it is set back
            // before the next call.
            len = sizeof(from);
        }
        while ((n = recv(back_, buf, sizeof(buf), MSG_DONTWAIT)) > 0) {
            // Until the client has sent something its address is unknown, and there is nowhere to
            // send an answer.
            if (haveClient_) Schedule(front_, client_, buf, static_cast<std::size_t>(n), now);
        }
        // After an erase the next entry sits at the same index, so i advances only when an entry
        // stays.
        for (std::size_t i = 0; i < queue_.size();) {
            if (queue_[i].due <= now) {
                auto& p = queue_[i];
                sendto(p.socket, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof(p.to));
                queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    std::uint64_t dropped() const { return dropped_; }
    std::uint64_t duplicated() const { return duplicated_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point due;
        int socket;
        sockaddr_in to;
        std::vector<std::uint8_t> bytes;
    };

    static int Open(std::uint16_t port) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = Address(port);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        return s;
    }
    static sockaddr_in Address(std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    void Schedule(int socket, const sockaddr_in& to, const std::uint8_t* data, std::size_t n, Clock::time_point now) {
        std::uniform_real_distribution<double> coin(0, 1);
        // The draw lies from 0 up to but not including 1, so a loss of 0 drops nothing and the 1.0
        // set by Cut drops each datagram that arrives. Those already queued still go out.
        if (coin(rng_) < settings_.loss) {
            ++dropped_;
            return;
        }
        int copies = coin(rng_) < settings_.duplicate ? 2 : 1;
        duplicated_ += static_cast<std::uint64_t>(copies - 1);
        for (int c = 0; c < copies; ++c) {
            // Each copy draws its own delay, 5 to 15 ms with the defaults, so a later datagram can
            // overtake an earlier one. With both times 0 it is due at once and leaves in the same
            // Pump.
            int delay = settings_.delayMs + std::uniform_int_distribution<int>(0, settings_.jitterMs)(rng_);
            queue_.push_back(Pending{now + std::chrono::milliseconds(delay), socket, to, std::vector<std::uint8_t>(data, data + n)});
        }
    }

    Settings settings_;
    std::mt19937 rng_;
    int front_ = -1, back_ = -1;
    sockaddr_in relay_{}, client_{};
    bool haveClient_ = false;
    std::uint16_t port_ = 0;
    std::vector<Pending> queue_;
    std::uint64_t dropped_ = 0, duplicated_ = 0;
};

}  // namespace kestrel::test
