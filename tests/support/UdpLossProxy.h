/*
 * Passes UDP datagrams both ways through one queue ordered by due time. Pump() reads the front
 * socket and the clients' back sockets, Schedule() draws the fate of each datagram and queues its
 * copies, and the end of the same Pump() sends what is due. A client is known by its source
 * address: its first datagram opens its back socket, and answers arriving there leave through the
 * front socket. The queue, the clients and the generator have no lock, so just one thread may pump
 * at a time; the counters are atomic and can be read meanwhile.
 */
#pragma once
// A UDP forwarder between any number of clients and one relay, as a bad network between
// them would be: each datagram, either way, is lost with `lossPercent`, duplicated with
// `duplicatePercent` and delayed by `latencyMs` ± `jitterMs` (uniform, so datagrams are
// reordered), drawn from a seeded generator. Each client gets a socket of its own towards the
// relay. Run() forwards on a thread of its own until Stop() (or the destructor).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::test {

class UdpLossProxy {
public:
    struct Settings {
        double lossPercent = 10;
        double duplicatePercent = 0;
        int latencyMs = 100;
        int jitterMs = 50;
    };

    // Listens on `listenPort` of 127.0.0.1 (0: a free port) and forwards to relayHost:relayPort.
    UdpLossProxy(const std::string& relayHost, std::uint16_t relayPort, Settings settings, std::uint32_t seed,
                 std::uint16_t listenPort = 0)
        : settings_(settings), rng_(seed) {
        relay_ = Address(relayHost, relayPort);
        front_ = Open(listenPort);
        sockaddr_in a{};
        socklen_t len = sizeof(a);
        // With port 0 the system picks the port, so it is read back here. If Open() failed, this
        // call fails too, `a` keeps port 0 and ok() is false.
        getsockname(front_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~UdpLossProxy() {
        // The thread uses these sockets, so it must be joined before they are closed.
        Stop();
        for (auto& [key, c] : clients_) close(c.back);
        if (front_ >= 0) close(front_);
    }
    UdpLossProxy(const UdpLossProxy&) = delete;
    UdpLossProxy& operator=(const UdpLossProxy&) = delete;

    bool ok() const { return front_ >= 0 && port_ != 0; }
    std::uint16_t port() const { return port_; }

    void Start() {
        // Set before the thread starts, or its loop could end at once. A second Start() needs a
        // Stop() first: assigning to a joinable std::thread ends the process.
        running_ = true;
        thread_ = std::thread([this] {
            while (running_) Pump(1);
        });
    }
    void Stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    // One round: waits up to `waitMs` for datagrams, schedules what came, sends what is due.
    void Pump(int waitMs) {
        std::vector<pollfd> fds{{front_, POLLIN, 0}};
        std::vector<std::uint64_t> keys{0};
        for (auto& [key, c] : clients_) {
            fds.push_back({c.back, POLLIN, 0});
            keys.push_back(key);
        }
        int wait = waitMs;
        if (!queue_.empty()) {
            const auto until =
                std::chrono::duration_cast<std::chrono::milliseconds>(queue_.top().due - Clock::now());
            // Sleeps no longer than the earliest queued datagram allows: waitMs 50 with one due in
            // 12 ms gives 12, and one overdue by 3 ms gives 0, not a negative time-out, which
            // poll() takes as forever.
            wait = std::max(0, std::min<int>(wait, int(until.count())));
        }
        poll(fds.data(), fds.size(), wait);
        const auto now = Clock::now();
        std::uint8_t buf[4096];
        if (fds[0].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            ssize_t n;
            while ((n = recvfrom(front_, buf, sizeof(buf), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                 &len)) > 0) {
                // May add a client whose back socket is not in `fds`; the next round polls it.
                Client& c = ClientFor(from);
                Schedule(c.back, relay_, buf, std::size_t(n), now);
                len = sizeof(from);
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            Client& c = clients_.at(keys[i]);
            ssize_t n;
            while ((n = recv(c.back, buf, sizeof(buf), MSG_DONTWAIT)) > 0)
                Schedule(front_, c.address, buf, std::size_t(n), now);
        }
        // The clock is read again, so a datagram queued above with no delay leaves in this round.
        // `p` refers into the queue, so the pop comes after the send.
        while (!queue_.empty() && queue_.top().due <= Clock::now()) {
            const Pending& p = queue_.top();
            sendto(p.socket, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to),
                   sizeof(p.to));
            queue_.pop();
        }
    }

    std::uint64_t forwarded() const { return forwarded_; }
    std::uint64_t dropped() const { return dropped_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Client {
        sockaddr_in address{};
        int back = -1;
    };
    struct Pending {
        Clock::time_point due;
        std::uint64_t seq;
        int socket;
        sockaddr_in to;
        std::vector<std::uint8_t> bytes;
        // With std::greater the earliest due is on top. Equal times, as for datagrams of one round
        // without jitter, fall back to seq, which keeps their arrival order.
        bool operator>(const Pending& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };

    static sockaddr_in Address(const std::string& host, std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static int Open(std::uint16_t port) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        if (s < 0) return -1;
        sockaddr_in a = Address("127.0.0.1", port);
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
            close(s);
            return -1;
        }
        return s;
    }
    Client& ClientFor(const sockaddr_in& from) {
        // Widened before the shift, which would otherwise push address bits out: 32 bits of
        // address sit above 16 of port.
        const std::uint64_t key = (std::uint64_t(from.sin_addr.s_addr) << 16) | from.sin_port;
        auto it = clients_.find(key);
        if (it != clients_.end()) return it->second;
        Client& c = clients_[key];
        c.address = from;
        c.back = Open(0);
        return c;
    }
    void Schedule(int socket, const sockaddr_in& to, const std::uint8_t* data, std::size_t n,
                  Clock::time_point now) {
        std::uniform_real_distribution<double> percent(0, 100);
        if (percent(rng_) < settings_.lossPercent) {
            ++dropped_;
            return;
        }
        const int copies = percent(rng_) < settings_.duplicatePercent ? 2 : 1;
        for (int k = 0; k < copies; ++k) {
            // Drawn per copy, so a duplicate can overtake its original. 100 ± 50 gives 50 to 150
            // ms; 20 ± 50 can give -30, which becomes 0.
            const int delay =
                std::max(0, settings_.latencyMs + std::uniform_int_distribution<int>(
                                                      -settings_.jitterMs, settings_.jitterMs)(rng_));
            queue_.push(Pending{now + std::chrono::milliseconds(delay), seq_++, socket, to,
                                std::vector<std::uint8_t>(data, data + n)});
            // Counts copies when queued, not when sent: a duplicated datagram adds 2.
            ++forwarded_;
        }
    }

    Settings settings_;
    std::mt19937 rng_;
    int front_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in relay_{};
    std::map<std::uint64_t, Client> clients_;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> queue_;
    std::uint64_t seq_ = 0;
    std::atomic<std::uint64_t> forwarded_{0}, dropped_{0};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace kestrel::test
