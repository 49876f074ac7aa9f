#pragma once
// A small blocking client for Redis's wire protocol (RESP2) over TCP: one connection,
// commands as argument lists, every read and write bounded by a timeout. Meant for one
// thread (the relay's directory thread); the relay's own loop never calls it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::relay {

struct RespReply {
    enum class Type { Status, Error, Integer, Bulk, Nil, Array };
    Type type = Type::Nil;
    std::string text;  // status, error or bulk string
    std::int64_t integer = 0;
    std::vector<RespReply> elements;

    bool IsError() const { return type == Type::Error; }
    bool IsNil() const { return type == Type::Nil; }
};

class RespClient {
public:
    RespClient() = default;
    ~RespClient();
    RespClient(const RespClient&) = delete;
    RespClient& operator=(const RespClient&) = delete;

    // Connects to host:port within `timeoutMs`; false with `error` set when it cannot.
    bool Connect(const std::string& host, std::uint16_t port, int timeoutMs, std::string& error);
    void Close();
    bool connected() const { return fd_ >= 0; }

    // Sends one command and reads its reply; none (and the connection closed) on a timeout,
    // a broken connection or a reply that cannot be parsed, with the reason in lastError().
    std::optional<RespReply> Command(const std::vector<std::string>& args);
    // Sends every command at once and reads their replies in order (none as above).
    std::optional<std::vector<RespReply>> Pipeline(const std::vector<std::vector<std::string>>& commands);
    const std::string& lastError() const { return error_; }

    // The command in RESP2 framing (an array of bulk strings).
    static void Encode(const std::vector<std::string>& args, std::string& out);

private:
    bool WriteAll(const std::string& bytes);
    bool Fill();  // reads what arrives within the timeout into buffer_
    bool ReadLine(std::string& line);
    bool ReadReply(RespReply& out, int depth);
    bool Fail(const std::string& why);

    int fd_ = -1;
    int timeoutMs_ = 1000;
    std::string buffer_;
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace kestrel::relay
