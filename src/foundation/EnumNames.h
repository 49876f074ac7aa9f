#pragma once
// Member-name text of the game's enumerations.
//
// Each enumeration header specialises EnumInfo<E> with its type name and its
// members in declaration order. Names travel as text (logs, content, storage), so
// ToString and TryParse are exact and case-sensitive. A value that is not a member
// (an unknown byte from the network) prints as its number, the way the engine does.
#include "platform/base/Json.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kestrel {

template <class E>
struct EnumInfo;  // specialised next to each enumeration

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumInfo<E>::typeName;
    EnumInfo<E>::members;
};

template <NamedEnum E>
constexpr std::underlying_type_t<E> ToUnderlying(E e) {
    return static_cast<std::underlying_type_t<E>>(e);
}

// The member's name, or "" when `e` is not a member.
template <NamedEnum E>
constexpr std::string_view MemberName(E e) {
    for (const auto& [value, name] : EnumInfo<E>::members) {
        if (value == e) return name;
    }
    return {};
}

template <NamedEnum E>
constexpr bool IsDefined(E e) {
    return !MemberName(e).empty();
}

// The member's name; the decimal value for a value that is not a member.
template <NamedEnum E>
std::string ToString(E e) {
    std::string_view name = MemberName(e);
    if (!name.empty()) return std::string(name);
    return std::to_string(static_cast<long long>(ToUnderlying(e)));
}

template <NamedEnum E>
constexpr std::optional<E> TryParse(std::string_view text) {
    for (const auto& [value, name] : EnumInfo<E>::members) {
        if (name == text) return value;
    }
    return std::nullopt;
}

// The member whose value is `raw`, if any (for bytes read from the wire or storage).
template <NamedEnum E, class Int>
constexpr std::optional<E> FromValue(Int raw) {
    for (const auto& [value, name] : EnumInfo<E>::members) {
        if (static_cast<long long>(ToUnderlying(value)) == static_cast<long long>(raw)) return value;
    }
    return std::nullopt;
}

namespace detail {
// Content writes members by name; a number is accepted when it is a member's value.
template <NamedEnum E>
void EnumFromJson(const nlohmann::json& j, E& out) {
    if (j.is_string()) {
        auto parsed = TryParse<E>(j.get<std::string>());
        if (!parsed) {
            throw json::JsonError("", "unknown " + std::string(EnumInfo<E>::typeName) + " \"" + j.get<std::string>() + "\"");
        }
        out = *parsed;
        return;
    }
    if (j.is_number_integer()) {
        auto parsed = j.is_number_unsigned() ? FromValue<E>(j.get<unsigned long long>()) : FromValue<E>(j.get<long long>());
        if (!parsed) {
            throw json::JsonError("", "unknown " + std::string(EnumInfo<E>::typeName) + " value " + j.dump());
        }
        out = *parsed;
        return;
    }
    throw json::JsonError("", std::string(EnumInfo<E>::typeName) + " must be a member name, but is " + j.type_name());
}

template <NamedEnum E>
void EnumToJson(nlohmann::json& j, E e) {
    if (IsDefined(e)) j = std::string(MemberName(e));
    else j = static_cast<long long>(ToUnderlying(e));
}
}  // namespace detail

template <class E, std::size_t N>
using EnumMembers = std::array<std::pair<E, std::string_view>, N>;

}  // namespace kestrel

// JSON as the member name (non-template overloads win over nlohmann's numeric default).
#define KESTREL_ENUM_JSON(E)                                                                     \
    inline void to_json(nlohmann::json& j, const E& e) { ::kestrel::detail::EnumToJson(j, e); }      \
    inline void from_json(const nlohmann::json& j, E& e) { ::kestrel::detail::EnumFromJson(j, e); }
