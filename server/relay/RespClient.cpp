/*
 * Sends Redis commands over a non-blocking socket and waits with poll, so calls block for the
 * caller but with a time limit on each wait. A command is encoded into one byte string, written
 * out in full, and its reply is parsed from buffer_, where at_ marks the first unread byte; Fill
 * appends more bytes whenever the parser runs short. A failure while writing or reading goes
 * through Fail, which closes the connection, so Connect must succeed again before the next
 * command.
 */
#include "server/relay/RespClient.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrel::relay {

namespace {
// Ceilings on what a reply may announce: 64 MiB for one bulk string, 1,048,576 elements for one
// array. The outermost reply has depth 0, so depth 8 is still read and 9 is refused.
constexpr std::size_t kMaxBulkBytes = 64u << 20;
constexpr std::size_t kMaxElements = 1u << 20;
constexpr int kMaxDepth = 8;
}  // namespace

RespClient::~RespClient() {
    Close();
}

// Unread bytes go with the socket; kept, they would be taken for the first reply on the next
// connection.
void RespClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    at_ = 0;
}

// Replies carry no request number and are matched by order alone, so after a half-read one the
// stream cannot be used again. Returning false lets callers write "return Fail(...)".
bool RespClient::Fail(const std::string& why) {
    error_ = why;
    Close();
    return false;
}

bool RespClient::Connect(const std::string& host, std::uint16_t port, int timeoutMs, std::string& error) {
    Close();
    timeoutMs_ = timeoutMs > 0 ? timeoutMs : 1000;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return false;
    }
    error = "cannot connect to " + host + ":" + service;
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect finishes in the background. POLLOUT tells that it has ended, not
        // how, so SO_ERROR has to be read to tell success from refusal.
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int soError = 0;
            socklen_t len = sizeof(soError);
            if (::poll(&p, 1, timeoutMs_) == 1 &&
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0)
                rc = 0;
            else
                error = "cannot connect to " + host + ":" + service + ": " +
                        (soError ? std::strerror(soError) : "timed out");
        } else if (rc != 0) {
            error = "cannot connect to " + host + ":" + service + ": " + std::strerror(errno);
        }
        if (rc == 0) {
            // TCP_NODELAY sends small commands at once instead of holding them back to be merged
            // with later data.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            fd_ = fd;
            break;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    // Close left fd_ at -1, so it is still negative when no address worked, and error keeps the
    // latest message.
    if (fd_ < 0) return false;
    error.clear();
    error_.clear();
    return true;
}

// {"GET", "k"} becomes *2, $3, GET, $1, k, each ended by CRLF. Lengths are in bytes, so an
// argument may itself hold spaces, line breaks or zeros.
void RespClient::Encode(const std::vector<std::string>& args, std::string& out) {
    out += '*';
    out += std::to_string(args.size());
    out += "\r\n";
    for (const auto& a : args) {
        out += '$';
        out += std::to_string(a.size());
        out += "\r\n";
        out += a;
        out += "\r\n";
    }
}

bool RespClient::WriteAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an EPIPE error instead of a signal that would end the process.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, timeoutMs_) != 1) return Fail("timed out writing to redis");
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return Fail(std::string("cannot write to redis: ") + std::strerror(errno));
    }
    return true;
}

// May move at_ back to 0, so callers must work out positions in buffer_ afresh after each call, as
// ReadLine and ReadReply do.
bool RespClient::Fill() {
    if (at_ > 0 && at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    }
    char chunk[16384];
    for (;;) {
        ssize_t n = ::recv(fd_, chunk, sizeof(chunk), 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) return Fail("redis closed the connection");
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return Fail(std::string("cannot read from redis: ") + std::strerror(errno));
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs_) != 1) return Fail("timed out waiting for redis");
    }
}

bool RespClient::ReadLine(std::string& line) {
    for (;;) {
        // The search restarts at at_ after every Fill, so a CR and LF that arrive in separate
        // reads are still found together.
        auto end = buffer_.find("\r\n", at_);
        if (end != std::string::npos) {
            line.assign(buffer_, at_, end - at_);
            at_ = end + 2;
            return true;
        }
        if (buffer_.size() - at_ > 64 * 1024) return Fail("redis sent an overlong line");
        if (!Fill()) return false;
    }
}

// Reads one reply, calling itself for array elements. A Redis error reply counts as a successful
// read and leaves the connection open; false means the connection is gone.
bool RespClient::ReadReply(RespReply& out, int depth) {
    if (depth > kMaxDepth) return Fail("redis reply nested too deeply");
    std::string line;
    if (!ReadLine(line)) return false;
    if (line.empty()) return Fail("empty redis reply");
    const char kind = line[0];
    const std::string rest = line.substr(1);
    // Accepts the text just when all of it is a number in range: "12" passes, "12x" and an empty
    // string do not, and overflow shows up in errno, which is why that is cleared first.
    auto number = [&](std::int64_t& v) {
        char* end = nullptr;
        errno = 0;
        v = std::strtoll(rest.c_str(), &end, 10);
        return !rest.empty() && errno == 0 && end && *end == '\0';
    };
    switch (kind) {
        case '+':
            out.type = RespReply::Type::Status;
            out.text = rest;
            return true;
        case '-':
            out.type = RespReply::Type::Error;
            out.text = rest;
            return true;
        case ':':
            out.type = RespReply::Type::Integer;
            if (!number(out.integer)) return Fail("bad integer in redis reply");
            return true;
        case '$': {
            std::int64_t n = 0;
            if (!number(n) || n < -1 || n > static_cast<std::int64_t>(kMaxBulkBytes))
                return Fail("bad bulk length in redis reply");
            if (n == -1) {
                out.type = RespReply::Type::Nil;
                return true;
            }
            // The data is followed by CRLF, hence the 2: for "$3" and "foo" five bytes must be
            // there, and at_ then moves on by five.
            while (buffer_.size() - at_ < static_cast<std::size_t>(n) + 2)
                if (!Fill()) return false;
            out.type = RespReply::Type::Bulk;
            out.text.assign(buffer_, at_, static_cast<std::size_t>(n));
            if (buffer_.compare(at_ + n, 2, "\r\n") != 0) return Fail("bad bulk ending in redis reply");
            at_ += static_cast<std::size_t>(n) + 2;
            return true;
        }
        case '*': {
            std::int64_t n = 0;
            if (!number(n) || n < -1 || n > static_cast<std::int64_t>(kMaxElements))
                return Fail("bad array length in redis reply");
            if (n == -1) {
                out.type = RespReply::Type::Nil;
                return true;
            }
            out.type = RespReply::Type::Array;
            out.elements.resize(static_cast<std::size_t>(n));
            for (auto& e : out.elements)
                if (!ReadReply(e, depth + 1)) return false;
            return true;
        }
        default:
            return Fail("unknown redis reply type");
    }
}

std::optional<RespReply> RespClient::Command(const std::vector<std::string>& args) {
    auto replies = Pipeline({args});
    if (!replies) return std::nullopt;
    return std::move(replies->front());
}

// Writes all commands before reading any reply, which saves a round trip per command. No result
// does not mean that nothing ran: Redis may have carried out some commands before the connection
// failed.
std::optional<std::vector<RespReply>> RespClient::Pipeline(
    const std::vector<std::vector<std::string>>& commands) {
    if (fd_ < 0) {
        error_ = "not connected to redis";
        return std::nullopt;
    }
    std::string bytes;
    for (const auto& c : commands) Encode(c, bytes);
    if (!WriteAll(bytes)) return std::nullopt;
    std::vector<RespReply> replies(commands.size());
    for (auto& r : replies)
        if (!ReadReply(r, 0)) return std::nullopt;
    // Drops the consumed bytes, so the buffer does not grow from one call to the next.
    if (at_ == buffer_.size()) {
        buffer_.clear();
        at_ = 0;
    }
    return replies;
}

}  // namespace kestrel::relay
