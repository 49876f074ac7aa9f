#pragma once
// A lobby's join filter: comparisons (= <> != < > <= >=) of property names and integer or
// text literals, combined with AND, OR, NOT and parentheses. Parsed here, evaluated
// against a room's lobby-visible properties; the text never goes anywhere else.
// A missing property or comparing text with a number is "unknown", as in SQL: such a
// comparison never matches, and neither does its NOT.
#include "platform/net/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrel::relay {

class Filter {
public:
    static constexpr std::size_t kMaxLength = 1024;
    static constexpr int kMaxDepth = 32;

    struct ParseResult;
    // An empty (or blank) text is the filter that matches every room.
    static ParseResult Parse(std::string_view text);

    bool Matches(const Properties& properties) const;
    bool empty() const { return root_ < 0; }

    enum class Op : std::uint8_t { Eq, Ne, Lt, Gt, Le, Ge };
    struct Operand {
        enum class Kind : std::uint8_t { Property, Integer, Text } kind = Kind::Integer;
        std::string text;  // property name or text literal
        std::int64_t integer = 0;
    };
    struct Node {
        enum class Kind : std::uint8_t { And, Or, Not, Compare } kind = Kind::Compare;
        int left = -1, right = -1;  // children (Not uses left)
        Op op = Op::Eq;
        Operand a, b;
    };

private:
    friend class FilterParser;
    enum class Truth : std::uint8_t { False, True, Unknown };
    Truth Eval(int node, const Properties& properties) const;
    std::vector<Node> nodes_;
    int root_ = -1;
};

struct Filter::ParseResult {
    bool ok = false;
    Filter filter;
    std::string error;
};

}  // namespace kestrel::relay
