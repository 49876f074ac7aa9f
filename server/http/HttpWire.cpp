/*
 * Turns the bytes of a request head into a ParsedHead and builds the bytes of a reply, keeping no
 * state between calls. ParseHead first looks for the blank line that ends a head, then checks the
 * request line, then walks the header fields and stores those it knows. The helpers work on views
 * into the caller's buffer; the strings in ParsedHead are copies, so they outlive it. Response
 * goes the other way, and ErrorBody makes a JSON body it can carry.
 */
#include "server/http/HttpWire.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kestrel::http::wire {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters: tolower is undefined for a negative char, which a byte above
               // 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Compares whole list items, so "closed" does not match "close". For "keep-alive, Upgrade" the
// comma is at 10, the next item starts at 11, and its leading space is trimmed before the
// comparison.
bool ContainsTokenIgnoreCase(std::string_view list, std::string_view token) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        std::string_view item =
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (EqualsIgnoreCase(item, token)) return true;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return false;
}

// An empty string is no token, which also refuses a header line that starts with its colon.
bool IsToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) {
        auto u = static_cast<unsigned char>(ch);
        return std::isalnum(u) || std::string_view("!#$%&'*+-.^_`|~").find(ch) != std::string_view::npos;
    });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// An unlisted status still gets a word, so the status line keeps its three parts.
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

HeadResult ParseHead(std::string_view data, std::size_t maxHeaderBytes, ParsedHead& head) {
    // Blank lines before a request are allowed and skipped.
    std::size_t lead = 0;
    while (lead + 1 < data.size() && data[lead] == '\r' && data[lead + 1] == '\n') lead += 2;
    // Searching from `lead` keeps the skipped blank lines from being taken for the end of a head.
    std::size_t end = data.find("\r\n\r\n", lead);
    if (end == std::string_view::npos) {
        return data.size() > maxHeaderBytes ? HeadResult::TooLarge : HeadResult::Incomplete;
    }
    // The size is checked again here because a head over the limit can arrive whole, blank line
    // included, in one piece.
    if (end + 4 > maxHeaderBytes) return HeadResult::TooLarge;
    // Clears what an earlier request left in a reused `head`; on Incomplete or TooLarge it stays
    // untouched.
    head = ParsedHead{};
    // Counted from the start of `data`, skipped blank lines included, so the body begins at this
    // offset. For "\r\nGET / HTTP/1.1\r\n\r\n" lead is 2, end is 16 and headerBytes is 20.
    head.headerBytes = end + 4;

    std::string_view text = data.substr(lead, end - lead);
    std::size_t lineEnd = text.find("\r\n");
    std::string_view line = text.substr(0, lineEnd);
    std::size_t sp1 = line.find(' ');
    // A missing first space passes npos on to sp2, so the one test below covers none, one or more
    // than two spaces.
    std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return HeadResult::Malformed;
    std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    if (!IsToken(method) || target.empty() || target.front() != '/') return HeadResult::Malformed;
    bool http11 = version == "HTTP/1.1";
    if (!http11 && version != "HTTP/1.0") return HeadResult::Malformed;
    head.method = method;
    head.path = target.substr(0, target.find('?'));
    // HTTP/1.1 keeps the connection open by default and 1.0 closes it; a Connection header below
    // can change either.
    head.keepAlive = http11;

    bool sawLength = false;
    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 2);
    while (!rest.empty()) {
        std::size_t next = rest.find("\r\n");
        std::string_view field = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 2);
        std::size_t colon = field.find(':');
        // The token check also refuses a space before the colon and a folded line, which begins
        // with a space or tab.
        if (colon == std::string_view::npos || !IsToken(field.substr(0, colon))) return HeadResult::Malformed;
        std::string_view name = field.substr(0, colon);
        std::string_view value = Trim(field.substr(colon + 1));
        if (EqualsIgnoreCase(name, "Content-Length")) {
            std::size_t length = 0;
            auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            // The whole value must be digits: a sign, trailing text or a number too large for
            // size_t is malformed.
            if (ec != std::errc{} || ptr != value.data() + value.size() || value.empty())
                return HeadResult::Malformed;
            // Repeated equal lengths are accepted; differing ones would leave the end of the body,
            // and so the start of the next request, in doubt.
            if (sawLength && length != head.contentLength) return HeadResult::Malformed;
            sawLength = true;
            head.contentLength = length;
        } else if (EqualsIgnoreCase(name, "Transfer-Encoding")) {
            // Returned for whatever value the header has, leaving later fields unread and `head`
            // only partly filled.
            return HeadResult::Chunked;
        } else if (EqualsIgnoreCase(name, "Connection")) {
            if (ContainsTokenIgnoreCase(value, "close")) head.keepAlive = false;
            if (ContainsTokenIgnoreCase(value, "keep-alive")) head.keepAlive = true;
        } else if (EqualsIgnoreCase(name, "Authorization")) {
            head.authorization = value;
        } else if (EqualsIgnoreCase(name, "Idempotency-Key")) {
            head.idempotencyKey = value;
        } else if (EqualsIgnoreCase(name, "Expect")) {
            head.expectContinue = EqualsIgnoreCase(value, "100-continue");
        }
    }
    return HeadResult::Complete;
}

std::string Response(int status, std::string_view body, bool keepAlive, std::string_view contentType) {
    std::string out;
    out.reserve(128 + body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(status);
    out += ' ';
    out += Reason(status);
    out += "\r\nContent-Type: ";
    out += contentType;
    out += "\r\nContent-Length: ";
    // Counts bytes, not characters; on a kept-alive connection the client finds the end of the
    // reply by it.
    out += std::to_string(body.size());
    out += keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

// The JSON library escapes quotes and control characters in both texts; dump() throws if either is
// not valid UTF-8.
std::string ErrorBody(std::string_view code, std::string_view message) {
    return nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump();
}

}  // namespace kestrel::http::wire
