/*
 * Turns values into tagged bytes and back. Write and Read mirror each other case by case and call
 * themselves for array elements and dictionary values, so a change to one form has to be made in
 * both. Encode and Decode wrap them for a whole buffer, while Write and Read work at the current
 * position of a larger message. Reading fails with false at the first malformed byte, and that
 * result passes up through every level of nesting.
 */
#include "platform/net/ValueCodec.h"

#include <type_traits>

namespace kestrel {

namespace {

void WriteText(ByteWriter& out, const std::string& s) {
    out.U32(static_cast<std::uint32_t>(s.size()));
    out.Text(s);
}

bool ReadText(ByteReader& in, std::string& s) {
    std::uint32_t n;
    return in.U32(n) && in.Text(n, s);
}

// Every element takes at least one byte, so a count above the bytes left is a lie.
bool ReadCount(ByteReader& in, std::uint32_t& n) { return in.U32(n) && n <= in.remaining(); }

}  // namespace

// The tag keeps the exact type, so an int16 of 5 comes back as an int16 and not as an int32. Sizes
// and counts go before their contents: an array holding just `true` is the array tag, a 32-bit
// count of 1, the bool tag and a 1, seven bytes in all.
void ValueCodec::Write(ByteWriter& out, const Value& value) {
    // type() is the variant's own index, so the Get in the matching case finds its alternative and
    // can be dereferenced without a null check. This depends on ValueType and the variant listing
    // their types in the same order.
    switch (value.type()) {
        case ValueType::Null: out.U8(ValueTag::Null); break;
        case ValueType::Byte: out.U8(ValueTag::Byte); out.U8(*value.Get<std::uint8_t>()); break;
        case ValueType::Bool: out.U8(ValueTag::Bool); out.U8(*value.Get<bool>() ? 1 : 0); break;
        case ValueType::Int16: out.U8(ValueTag::Int16); out.I16(*value.Get<std::int16_t>()); break;
        case ValueType::Int32: out.U8(ValueTag::Int32); out.I32(*value.Get<std::int32_t>()); break;
        case ValueType::Int64: out.U8(ValueTag::Int64); out.I64(*value.Get<std::int64_t>()); break;
        case ValueType::Float: out.U8(ValueTag::Float); out.F32(*value.Get<float>()); break;
        case ValueType::Double: out.U8(ValueTag::Double); out.F64(*value.Get<double>()); break;
        case ValueType::String: out.U8(ValueTag::String); WriteText(out, *value.Get<std::string>()); break;
        case ValueType::ByteArray: {
            const auto& b = *value.Get<Value::ByteArray>();
            out.U8(ValueTag::ByteArray);
            out.U32(static_cast<std::uint32_t>(b.size()));
            out.Bytes(b);
            break;
        }
        case ValueType::Array: {
            const auto& a = *value.Get<Value::Array>();
            out.U8(ValueTag::Array);
            out.U32(static_cast<std::uint32_t>(a.size()));
            for (const auto& v : a) Write(out, v);
            break;
        }
        case ValueType::Vector2: {
            auto v = *value.Get<glm::vec2>();
            out.U8(ValueTag::Vector2);
            out.F32(v.x);
            out.F32(v.y);
            break;
        }
        case ValueType::Vector3: {
            auto v = *value.Get<glm::vec3>();
            out.U8(ValueTag::Vector3);
            out.F32(v.x);
            out.F32(v.y);
            out.F32(v.z);
            break;
        }
        case ValueType::Dictionary: {
            const auto& d = *value.Get<Value::Dictionary>();
            out.U8(ValueTag::Dictionary);
            out.U32(static_cast<std::uint32_t>(d.size()));
            // The map iterates in key order, so equal dictionaries give the same bytes whatever
            // order their keys were added in.
            for (const auto& [k, v] : d) {
                WriteText(out, k);
                Write(out, v);
            }
            break;
        }
        case ValueType::Custom: {
            const auto& c = *value.Get<CustomValue>();
            out.U8(ValueTag::Custom);
            out.U8(c.code);
            out.U16(static_cast<std::uint16_t>(c.bytes.size()));
            out.Bytes(c.bytes);
            break;
        }
    }
}

std::vector<std::uint8_t> ValueCodec::Encode(const Value& value) {
    ByteWriter w;
    Write(w, value);
    return w.Take();
}

// `out` is assigned only once a value has been read completely, so a failed read leaves it
// unchanged. The reader is not rewound, though, and may stand in the middle of the value.
bool ValueCodec::Read(ByteReader& in, Value& out, const TypeRegistry* registry, int depth) {
    // The outermost value has depth 0 and each array or dictionary adds one, so a value inside 16
    // containers is still read and one inside 17 is refused. This bounds the recursion, and with
    // it the stack that nested input can use.
    if (depth > kMaxDepth) return false;
    std::uint8_t tag;
    if (!in.U8(tag)) return false;
    switch (tag) {
        case ValueTag::Null: out = Value(); return true;
        case ValueTag::Byte: { std::uint8_t v; if (!in.U8(v)) return false; out = Value(v); return true; }
        case ValueTag::Bool: {
            std::uint8_t v;
            // Just 0 and 1 are accepted, which leaves each bool a single encoded form.
            if (!in.U8(v) || v > 1) return false;
            out = Value(v == 1);
            return true;
        }
        case ValueTag::Int16: { std::int16_t v; if (!in.I16(v)) return false; out = Value(v); return true; }
        case ValueTag::Int32: { std::int32_t v; if (!in.I32(v)) return false; out = Value(v); return true; }
        case ValueTag::Int64: { std::int64_t v; if (!in.I64(v)) return false; out = Value(v); return true; }
        case ValueTag::Float: { float v; if (!in.F32(v)) return false; out = Value(v); return true; }
        case ValueTag::Double: { double v; if (!in.F64(v)) return false; out = Value(v); return true; }
        case ValueTag::String: { std::string s; if (!ReadText(in, s)) return false; out = Value(std::move(s)); return true; }
        case ValueTag::ByteArray: {
            std::uint32_t n;
            std::span<const std::uint8_t> b;
            if (!in.U32(n) || !in.Bytes(n, b)) return false;
            out = Value(Value::ByteArray(b.begin(), b.end()));
            return true;
        }
        case ValueTag::Array: {
            std::uint32_t n;
            if (!ReadCount(in, n)) return false;
            Value::Array a;
            // ReadCount has already held n to the bytes left, so a few bytes claiming billions of
            // elements fail before this allocation.
            a.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                Value v;
                if (!Read(in, v, registry, depth + 1)) return false;
                a.push_back(std::move(v));
            }
            out = Value(std::move(a));
            return true;
        }
        case ValueTag::Vector2: {
            glm::vec2 v;
            if (!in.F32(v.x) || !in.F32(v.y)) return false;
            out = Value(v);
            return true;
        }
        case ValueTag::Vector3: {
            glm::vec3 v;
            if (!in.F32(v.x) || !in.F32(v.y) || !in.F32(v.z)) return false;
            out = Value(v);
            return true;
        }
        case ValueTag::Dictionary: {
            std::uint32_t n;
            // An entry needs more than one byte, so this bound is loose; a count that passes it
            // but is still too high fails when a key or value runs out of input.
            if (!ReadCount(in, n)) return false;
            Value::Dictionary d;
            for (std::uint32_t i = 0; i < n; ++i) {
                std::string key;
                Value v;
                if (!ReadText(in, key) || !Read(in, v, registry, depth + 1)) return false;
                if (!d.emplace(std::move(key), std::move(v)).second) return false;  // duplicate key
            }
            out = Value(std::move(d));
            return true;
        }
        case ValueTag::Custom: {
            CustomValue c;
            std::uint16_t n;
            std::span<const std::uint8_t> b;
            if (!in.U8(c.code) || !in.U16(n) || !in.Bytes(n, b)) return false;
            // The length must match as well as the code, so code that later unpacks the block by
            // its registered type gets the size it was registered with.
            if (registry) {
                const auto* entry = registry->Find(c.code);
                if (!entry || entry->blockLength != n) return false;
            }
            c.bytes.assign(b.begin(), b.end());
            out = Value(std::move(c));
            return true;
        }
        default: return false;
    }
}

std::optional<Value> ValueCodec::Decode(std::span<const std::uint8_t> bytes, const TypeRegistry* registry) {
    ByteReader in(bytes);
    Value v;
    // Bytes left after the value make the whole decode fail, so a buffer holding two values is
    // refused and not cut down to the first.
    if (!Read(in, v, registry) || !in.AtEnd()) return std::nullopt;
    return v;
}

}  // namespace kestrel
