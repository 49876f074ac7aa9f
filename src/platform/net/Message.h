#pragma once
// One relay message: an operation code and keyed parameters, each a serializer value.
// Wire form: op (1 byte), parameter count (1 byte), then per parameter its key (1 byte)
// and its value.
#include "platform/net/OpCode.h"
#include "platform/net/ParamKey.h"
#include "platform/net/TypeRegistry.h"
#include "platform/net/Value.h"
#include "platform/net/ValueConvert.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace kestrel {

class Message {
public:
    Message() = default;
    explicit Message(OpCode op) : op_(op) {}

    OpCode op() const { return op_; }
    Message& Set(ParamKey key, Value value);
    const Value* Find(ParamKey key) const;
    bool Has(ParamKey key) const { return Find(key) != nullptr; }

    // True when the parameter is present with exactly T's wire type.
    template <class T>
    bool Get(ParamKey key, T& out) const {
        const Value* v = Find(key);
        return v && FromValue(*v, out);
    }
    // The parameter, or `fallback` when absent. Present with another type: nullopt.
    template <class T>
    std::optional<T> GetOr(ParamKey key, T fallback) const {
        const Value* v = Find(key);
        if (!v) return fallback;
        T out{};
        if (!FromValue(*v, out)) return std::nullopt;
        return out;
    }

    const std::vector<std::pair<ParamKey, Value>>& params() const { return params_; }

    std::vector<std::uint8_t> Encode() const;
    // Structure only: the op byte is not judged here. Duplicate keys, trailing bytes and
    // any malformed value fail.
    static std::optional<Message> Decode(std::span<const std::uint8_t> bytes, const TypeRegistry* registry = nullptr);

private:
    OpCode op_ = OpCode::Ping;
    std::vector<std::pair<ParamKey, Value>> params_;
};

}  // namespace kestrel
