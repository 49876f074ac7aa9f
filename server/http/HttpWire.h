#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Reading request heads and writing replies in HTTP/1.1, without sockets.
namespace kestrel::http::wire {

enum class HeadResult { Incomplete, Complete, Malformed, TooLarge, Chunked };

struct ParsedHead {
    std::string method;
    std::string path;  // without the query
    std::string authorization;
    std::string idempotencyKey;
    std::size_t contentLength = 0;
    std::size_t headerBytes = 0;  // up to and including the blank line
    bool keepAlive = true;
    bool expectContinue = false;
};

// Reads the request line and headers at the start of `data`. Incomplete while the blank line has
// not arrived and the head is within `maxHeaderBytes`.
HeadResult ParseHead(std::string_view data, std::size_t maxHeaderBytes, ParsedHead& head);

// A whole reply with a JSON body.
std::string Response(int status, std::string_view body, bool keepAlive,
                     std::string_view contentType = "application/json");

// {"error":{"code":..,"message":..}}
std::string ErrorBody(std::string_view code, std::string_view message);

}  // namespace kestrel::http::wire
