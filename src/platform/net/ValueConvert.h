#pragma once
// Typed conversion between C++ values and serializer values. FromValue is strict: the
// value must hold exactly the wire type of T (an int16 argument never accepts an int32),
// because remote calls and events are typed by their wire types.
#include "platform/net/ByteReader.h"
#include "platform/net/ByteWriter.h"
#include "platform/net/Value.h"

#include <concepts>
#include <string>
#include <type_traits>
#include <vector>

namespace kestrel {

// A game type registered under a one-byte code, travelling as a fixed-length block.
template <class T>
concept NetCustomType = requires(const T& t, ByteWriter& w, ByteReader& r, T& out) {
    { T::TypeCode } -> std::convertible_to<std::uint8_t>;
    { T::BlockLength } -> std::convertible_to<std::size_t>;
    { t.Write(w) };
    { T::Read(r, out) } -> std::same_as<bool>;
};

template <NetCustomType T>
CustomValue ToCustom(const T& v) {
    ByteWriter w;
    v.Write(w);
    auto bytes = w.Take();
    bytes.resize(T::BlockLength, 0);
    return CustomValue{T::TypeCode, std::move(bytes)};
}

template <NetCustomType T>
bool FromCustom(const CustomValue& c, T& out) {
    if (c.code != T::TypeCode || c.bytes.size() != T::BlockLength) return false;
    ByteReader r(c.bytes);
    T v{};
    if (!T::Read(r, v)) return false;
    out = v;
    return true;
}

template <class T>
Value ToValue(const T& v) {
    if constexpr (NetCustomType<T>) {
        return Value(ToCustom(v));
    } else if constexpr (std::is_same_v<T, Value>) {
        return v;
    } else {
        return Value(v);
    }
}

template <class T>
bool FromValue(const Value& value, T& out) {
    if constexpr (NetCustomType<T>) {
        const auto* c = value.Get<CustomValue>();
        return c && FromCustom(*c, out);
    } else if constexpr (std::is_same_v<T, Value>) {
        out = value;
        return true;
    } else {
        const auto* p = value.Get<T>();
        if (!p) return false;
        out = *p;
        return true;
    }
}

}  // namespace kestrel
