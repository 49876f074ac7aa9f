/*
 * Turns filter text into a flat array of nodes and later evaluates that array against a set of
 * properties. Parsing takes two passes: the lexer cuts the text into tokens closed by an End
 * token, then a recursive descent parser with one method per precedence level appends nodes and
 * hands back their indexes. An index of -1 means failure, with the message kept in the parser. A
 * finished Filter holds just the nodes and the root index; evaluation walks down from the root,
 * resolves operands to scalars and combines true, false and unknown.
 */
#include "platform/relaycore/Filter.h"

#include <fmt/format.h>
#include <cctype>
#include <limits>
#include <optional>

namespace kestrel::relay {

namespace {

enum class Tok { End, Ident, Int, Text, LParen, RParen, And, Or, Not, Cmp };

// text holds the source spelling, except that a Text token holds its content without the quotes
// and End holds nothing. integer counts for Int and op for Cmp. pos is a zero-based byte offset,
// used in error messages.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    std::int64_t integer = 0;
    Filter::Op op = Filter::Op::Eq;
    std::size_t pos = 0;
};

// Lets AND, and and And be the same keyword. The casts keep toupper defined for bytes above 127,
// which can be negative as plain char.
bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// Stays outside the unnamed namespaces because Filter befriends a FilterParser of this namespace,
// which lets Run fill nodes_ and root_. One parser serves one text: Run moves its nodes out, and
// text_ is a view, so the caller's characters must outlive the run.
class FilterParser {
public:
    explicit FilterParser(std::string_view text) : text_(text) {}

    Filter::ParseResult Run() {
        Filter::ParseResult r;
        // A long AND or OR chain adds no parser depth but does deepen the tree, so this cap is
        // also what bounds the recursion in Eval.
        if (text_.size() > Filter::kMaxLength) {
            r.error = fmt::format("filter longer than {0} characters", Filter::kMaxLength);
            return r;
        }
        if (!Lex()) {
            r.error = error_;
            return r;
        }
        if (tokens_.front().kind == Tok::End) {
            r.ok = true;
            return r;
        }
        int root = ParseOr(0);
        // The grammar stops at the first token it cannot use, so a leftover is an error: in a = 1
        // b = 2 parsing ends after the 1 and b is reported.
        if (root >= 0 && Peek().kind != Tok::End) Fail(Peek(), "unexpected");
        // The result's filter is still the default one here, which matches every room, so callers
        // have to look at ok before using it.
        if (!error_.empty()) {
            r.error = error_;
            return r;
        }
        r.ok = true;
        r.filter.nodes_ = std::move(nodes_);
        r.filter.root_ = root;
        return r;
    }

private:
    bool Lex() {
        std::size_t i = 0;
        while (i < text_.size()) {
            char c = text_[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == '(' || c == ')') {
                t.kind = c == '(' ? Tok::LParen : Tok::RParen;
                t.text = std::string(1, c);
                ++i;
            } else if (c == '=' || c == '<' || c == '>' || c == '!') {
                // Pairs are tried first, or <= would be read as < and then =. At the last
                // character substr yields just that one, which equals none of the pairs.
                std::string_view two = text_.substr(i, 2);
                t.kind = Tok::Cmp;
                if (two == "<>" || two == "!=") {
                    t.op = Filter::Op::Ne;
                    i += 2;
                } else if (two == "<=") {
                    t.op = Filter::Op::Le;
                    i += 2;
                } else if (two == ">=") {
                    t.op = Filter::Op::Ge;
                    i += 2;
                } else if (c == '=') {
                    t.op = Filter::Op::Eq;
                    ++i;
                } else if (c == '<') {
                    t.op = Filter::Op::Lt;
                    ++i;
                } else if (c == '>') {
                    t.op = Filter::Op::Gt;
                    ++i;
                } else
                    return LexFail(i, "unexpected '!'");
                t.text = std::string(text_.substr(t.pos, i - t.pos));
            } else if (c == '\'' || c == '"') {
                // Text literal; the quote doubled stands for itself.
                t.kind = Tok::Text;
                ++i;
                bool closed = false;
                while (i < text_.size()) {
                    if (text_[i] == c) {
                        // 'it''s' gives it's. The other kind of quote is ordinary text inside and
                        // needs no doubling.
                        if (i + 1 < text_.size() && text_[i + 1] == c) {
                            t.text += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    t.text += text_[i++];
                }
                if (!closed) return LexFail(t.pos, "unterminated text");
            } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                       (c == '-' && i + 1 < text_.size() &&
                        std::isdigit(static_cast<unsigned char>(text_[i + 1])))) {
                t.kind = Tok::Int;
                bool negative = c == '-';
                if (negative) ++i;
                std::uint64_t v = 0;
                // The magnitude is gathered unsigned, and a negative number may go one further
                // than a positive one, so -9223372036854775808 is accepted.
                const std::uint64_t limit = negative
                                                ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                                : std::uint64_t(std::numeric_limits<std::int64_t>::max());
                while (i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]))) {
                    std::uint64_t d = static_cast<std::uint64_t>(text_[i] - '0');
                    // Tests v * 10 + d > limit without overflowing. With a limit of
                    // 9223372036854775807 and v at 922337203685477580, a 7 gives the bound
                    // 922337203685477580 and passes; an 8 gives 922337203685477579 and fails.
                    if (v > (limit - d) / 10) return LexFail(t.pos, "number out of range");
                    v = v * 10 + d;
                    ++i;
                }
                // Rejects 12abc here instead of splitting it into a number and a name.
                if (i < text_.size() && (std::isalpha(static_cast<unsigned char>(text_[i])) ||
                                         text_[i] == '.' || text_[i] == '_'))
                    return LexFail(i, fmt::format("unexpected '{0}' in a number", text_[i]));
                // Unsigned negation wraps, so a magnitude of 2^63 becomes the lowest int64 with no
                // signed overflow.
                t.integer = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
                t.text = std::string(text_.substr(t.pos, i - t.pos));
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                while (i < text_.size() &&
                       (std::isalnum(static_cast<unsigned char>(text_[i])) || text_[i] == '_'))
                    ++i;
                t.text = std::string(text_.substr(t.pos, i - t.pos));
                // The three keywords are reserved in any case, so a property with such a name
                // cannot be written in a filter.
                if (IEquals(t.text, "AND"))
                    t.kind = Tok::And;
                else if (IEquals(t.text, "OR"))
                    t.kind = Tok::Or;
                else if (IEquals(t.text, "NOT"))
                    t.kind = Tok::Not;
                else
                    t.kind = Tok::Ident;
            } else {
                return LexFail(i, fmt::format("unexpected '{0}'", c));
            }
            tokens_.push_back(std::move(t));
        }
        Token end;
        // Gives Peek a token to find even in blank text; its position is the text's length, so an
        // unexpected end points just past the last character.
        end.pos = text_.size();
        tokens_.push_back(end);
        return true;
    }

    bool LexFail(std::size_t pos, std::string what) {
        error_ = fmt::format("filter: {0} at position {1}", what, pos);
        return false;
    }

    const Token& Peek() const { return tokens_[next_]; }
    // Returns the current token and steps on, but stays on End once there, which keeps next_ in
    // range.
    const Token& Take() { return tokens_[next_ < tokens_.size() - 1 ? next_++ : next_]; }

    // Keeps the first message, the one nearest the cause, and returns -1 so that parse methods can
    // return its result directly.
    int Fail(const Token& t, std::string_view what) {
        if (error_.empty()) {
            if (t.kind == Tok::End)
                error_ = fmt::format("filter: unexpected end at position {0}", t.pos);
            else
                error_ = fmt::format("filter: {0} '{1}' at position {2}", what, t.text, t.pos);
        }
        return -1;
    }

    // Children are added before their parent, so a child's index is always the lower one and the
    // tree has no cycles. Indexes also stay good when the vector grows, where pointers would not.
    int Add(Filter::Node n) {
        nodes_.push_back(std::move(n));
        return static_cast<int>(nodes_.size()) - 1;
    }

    int Binary(Filter::Node::Kind kind, int l, int r) {
        Filter::Node n;
        n.kind = kind;
        n.left = l;
        n.right = r;
        return Add(std::move(n));
    }

    // OR binds loosest, as each side is a whole AND chain. a = 1 OR b = 2 AND c = 3 adds the
    // comparisons as nodes 0, 1 and 2, the And of 1 and 2 as node 3, and the Or of 0 and 3 as node
    // 4, the root.
    int ParseOr(int depth) {
        if (depth > Filter::kMaxDepth) return Fail(Peek(), "nested too deeply near");
        int left = ParseAnd(depth);
        while (left >= 0 && Peek().kind == Tok::Or) {
            Take();
            int right = ParseAnd(depth);
            if (right < 0) return -1;
            left = Binary(Filter::Node::Kind::Or, left, right);
        }
        return left;
    }

    int ParseAnd(int depth) {
        int left = ParseNot(depth);
        while (left >= 0 && Peek().kind == Tok::And) {
            Take();
            int right = ParseNot(depth);
            if (right < 0) return -1;
            left = Binary(Filter::Node::Kind::And, left, right);
        }
        return left;
    }

    int ParseNot(int depth) {
        // Needed besides the check in ParseOr, because NOT recurses straight into this method. NOT
        // and parentheses share the count: 32 levels parse, the 33rd fails.
        if (depth > Filter::kMaxDepth) return Fail(Peek(), "nested too deeply near");
        if (Peek().kind == Tok::Not) {
            Take();
            // Takes just the next NOT, group or comparison, so NOT a = 1 AND b = 2 means (NOT a =
            // 1) AND b = 2.
            int inner = ParseNot(depth + 1);
            if (inner < 0) return -1;
            return Binary(Filter::Node::Kind::Not, inner, -1);
        }
        if (Peek().kind == Tok::LParen) {
            Take();
            int inner = ParseOr(depth + 1);
            if (inner < 0) return -1;
            if (Peek().kind != Tok::RParen) return Fail(Peek(), "expected ')' instead of");
            Take();
            return inner;
        }
        return ParseCompare();
    }

    // Serves both sides of a comparison, so 5 < level and level = minLevel are as valid as level >
    // 5.
    std::optional<Filter::Operand> ParseOperand() {
        const Token& t = Peek();
        Filter::Operand o;
        switch (t.kind) {
            case Tok::Ident:
                o.kind = Filter::Operand::Kind::Property;
                o.text = t.text;
                break;
            case Tok::Int:
                o.kind = Filter::Operand::Kind::Integer;
                o.integer = t.integer;
                break;
            case Tok::Text:
                o.kind = Filter::Operand::Kind::Text;
                o.text = t.text;
                break;
            default:
                Fail(t, "expected a property or a literal instead of");
                return std::nullopt;
        }
        Take();
        return o;
    }

    int ParseCompare() {
        auto a = ParseOperand();
        if (!a) return -1;
        // A property alone is no condition, and comparisons do not chain: in a < b < c the second
        // < is left over for Run to report.
        if (Peek().kind != Tok::Cmp) return Fail(Peek(), "expected a comparison instead of");
        Filter::Op op = Take().op;
        auto b = ParseOperand();
        if (!b) return -1;
        Filter::Node n;
        n.kind = Filter::Node::Kind::Compare;
        n.op = op;
        n.a = std::move(*a);
        n.b = std::move(*b);
        return Add(std::move(n));
    }

    std::string_view text_;
    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    std::vector<Filter::Node> nodes_;
    std::string error_;
};

Filter::ParseResult Filter::Parse(std::string_view text) {
    return FilterParser(text).Run();
}

namespace {

// A resolved operand: an integer, a float, a text, or nothing (unknown).
struct Scalar {
    enum class Kind { None, Int, Real, Text } kind = Kind::None;
    std::int64_t i = 0;
    double d = 0;
    // Borrowed characters: a scalar must not outlive the operand or property it was resolved from.
    std::string_view s;
};

Scalar FromValue(const Value& v) {
    Scalar r;
    if (auto p = v.Get<std::uint8_t>()) {
        r.kind = Scalar::Kind::Int;
        r.i = *p;
    } else if (auto p = v.Get<bool>()) {
        r.kind = Scalar::Kind::Int;
        // A bool counts as 0 or 1, so open = 1 matches a property that is true.
        r.i = *p ? 1 : 0;
    } else if (auto p = v.Get<std::int16_t>()) {
        r.kind = Scalar::Kind::Int;
        r.i = *p;
    } else if (auto p = v.Get<std::int32_t>()) {
        r.kind = Scalar::Kind::Int;
        r.i = *p;
    } else if (auto p = v.Get<std::int64_t>()) {
        r.kind = Scalar::Kind::Int;
        r.i = *p;
    } else if (auto p = v.Get<float>()) {
        r.kind = Scalar::Kind::Real;
        r.d = *p;
    } else if (auto p = v.Get<double>()) {
        r.kind = Scalar::Kind::Real;
        r.d = *p;
    } else if (auto p = v.Get<std::string>()) {
        r.kind = Scalar::Kind::Text;
        r.s = *p;
    }
    // A value of a type not tried above stays None and compares as unknown, like a missing
    // property.
    return r;
}

Scalar Resolve(const Filter::Operand& o, const Properties& props) {
    Scalar r;
    switch (o.kind) {
        case Filter::Operand::Kind::Integer:
            r.kind = Scalar::Kind::Int;
            r.i = o.integer;
            return r;
        case Filter::Operand::Kind::Text:
            r.kind = Scalar::Kind::Text;
            r.s = o.text;
            return r;
        case Filter::Operand::Kind::Property: {
            auto it = props.find(o.text);
            return it == props.end() ? r : FromValue(it->second);
        }
    }
    return r;
}

// -1, 0, 1, or nullopt when the two cannot be compared.
std::optional<int> Compare(const Scalar& a, const Scalar& b) {
    using K = Scalar::Kind;
    if (a.kind == K::None || b.kind == K::None) return std::nullopt;
    if (a.kind == K::Text || b.kind == K::Text) {
        if (a.kind != b.kind) return std::nullopt;
        // Byte order: case matters, and digits are not read as numbers, so '10' sorts before '9'.
        int c = a.s.compare(b.s);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Kept out of double, which cannot hold every integer above 2^53: 9007199254740993 would come
    // out equal to 9007199254740992.
    if (a.kind == K::Int && b.kind == K::Int) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    double x = a.kind == K::Int ? static_cast<double>(a.i) : a.d;
    double y = b.kind == K::Int ? static_cast<double>(b.i) : b.d;
    // Without this, both tests below would be false and NaN would count as equal to everything.
    if (x != x || y != y) return std::nullopt;  // NaN
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Expects a valid index: Matches screens out the root of -1, and the parser links only nodes it
// has added. The right side is skipped when the left one settles the result.
Filter::Truth Filter::Eval(int index, const Properties& props) const {
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    switch (n.kind) {
        case Node::Kind::Not: {
            Truth t = Eval(n.left, props);
            return t == Truth::Unknown ? t : (t == Truth::True ? Truth::False : Truth::True);
        }
        case Node::Kind::And: {
            Truth l = Eval(n.left, props);
            if (l == Truth::False) return l;
            Truth r = Eval(n.right, props);
            if (r == Truth::False) return r;
            // Neither side is False here, so one Unknown is enough to leave the result open; a
            // False would have won over it.
            return (l == Truth::True && r == Truth::True) ? Truth::True : Truth::Unknown;
        }
        case Node::Kind::Or: {
            Truth l = Eval(n.left, props);
            if (l == Truth::True) return l;
            Truth r = Eval(n.right, props);
            if (r == Truth::True) return r;
            // With level missing, level > 3 OR mode = 'duel' is still True when mode is duel, and
            // Unknown when it is not.
            return (l == Truth::False && r == Truth::False) ? Truth::False : Truth::Unknown;
        }
        case Node::Kind::Compare: {
            auto c = Compare(Resolve(n.a, props), Resolve(n.b, props));
            if (!c) return Truth::Unknown;
            bool r = false;
            switch (n.op) {
                case Op::Eq:
                    r = *c == 0;
                    break;
                case Op::Ne:
                    r = *c != 0;
                    break;
                case Op::Lt:
                    r = *c < 0;
                    break;
                case Op::Gt:
                    r = *c > 0;
                    break;
                case Op::Le:
                    r = *c <= 0;
                    break;
                case Op::Ge:
                    r = *c >= 0;
                    break;
            }
            return r ? Truth::True : Truth::False;
        }
    }
    return Truth::Unknown;
}

bool Filter::Matches(const Properties& properties) const {
    // Unknown is turned into no match only here, at the root. Doing it at each comparison would
    // let a NOT above it match a room that lacks the property.
    return root_ < 0 || Eval(root_, properties) == Truth::True;
}

}  // namespace kestrel::relay
