#pragma once
// JSON record mapping on nlohmann/json.
//
// KESTREL_RECORD(Type, a, b, c) gives Type a to_json/from_json keyed by member name.
// Reading: absent members keep their defaults; a member of the wrong type throws
// JsonError whose path names it ("heroes[2].health: type must be number, but is string").
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// std::optional as null-or-value (nlohmann 3.11 leaves it out).
namespace nlohmann {
template <class T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& v) {
        if (v) j = *v; else j = nullptr;
    }
    static void from_json(const json& j, std::optional<T>& v) {
        if (j.is_null()) v.reset(); else v = j.get<T>();
    }
};
}  // namespace nlohmann

namespace kestrel::json {

class JsonError : public std::runtime_error {
public:
    JsonError(std::string path, std::string detail)
        : std::runtime_error(path.empty() ? detail : path + ": " + detail),
          path_(std::move(path)),
          detail_(std::move(detail)) {}
    const std::string& path() const { return path_; }
    const std::string& detail() const { return detail_; }

    // The same error one level further out ("stats" + "health" -> "stats.health").
    JsonError Within(const std::string& outer) const {
        std::string p = path_.empty() ? outer : (path_.front() == '[' ? outer + path_ : outer + "." + path_);
        return JsonError(p, detail_);
    }

private:
    std::string path_;
    std::string detail_;
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V>
struct IsStringMap<std::map<std::string, V>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};
}  // namespace detail

// Reads `j` into `out`, turning every nlohmann error into a JsonError with a path.
template <class T>
void ReadValue(const nlohmann::json& j, T& out) {
    if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array()) throw JsonError("", std::string("type must be array, but is ") + j.type_name());
        T result;
        result.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                ReadValue(j[i], result[i]);
            } catch (const JsonError& e) {
                throw e.Within("[" + std::to_string(i) + "]");
            }
        }
        out = std::move(result);
    } else if constexpr (detail::IsStringMap<T>::value) {
        if (!j.is_object()) throw JsonError("", std::string("type must be object, but is ") + j.type_name());
        T result;
        for (auto it = j.begin(); it != j.end(); ++it) {
            try {
                ReadValue(it.value(), result[it.key()]);
            } catch (const JsonError& e) {
                throw e.Within(it.key());
            }
        }
        out = std::move(result);
    } else if constexpr (detail::IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type v{};
            ReadValue(j, v);
            out = std::move(v);
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) throw JsonError("", std::string("type must be boolean, but is ") + j.type_name());
        out = j.get<bool>();
    } else if constexpr (std::is_arithmetic_v<T>) {
        // nlohmann would turn true into 1; content must say what it means.
        if (!j.is_number()) throw JsonError("", std::string("type must be number, but is ") + j.type_name());
        if constexpr (std::is_integral_v<T>) {
            if (!j.is_number_integer()) throw JsonError("", "type must be an integer, but is a fraction");
            bool fits = j.is_number_unsigned()
                            ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                            : (j.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                               (j.get<std::int64_t>() < 0 ||
                                static_cast<std::uint64_t>(j.get<std::int64_t>()) <=
                                    static_cast<std::uint64_t>(std::numeric_limits<T>::max())));
            if (!fits) throw JsonError("", "number " + j.dump() + " is out of range");
        }
        out = j.get<T>();
    } else {
        try {
            j.get_to(out);
        } catch (const JsonError&) {
            throw;
        } catch (const nlohmann::json::exception& e) {
            std::string what = e.what();
            // nlohmann prefixes "[json.exception.type_error.302] "; keep only the sentence.
            auto pos = what.find("] ");
            throw JsonError("", pos == std::string::npos ? what : what.substr(pos + 2));
        }
    }
}

// Reads member `name` of object `j` into `field` when present; absent (or null for
// non-optional fields) keeps the field's current value.
template <class T>
void ReadMember(const nlohmann::json& j, const char* name, T& field) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (it->is_null() && !detail::IsOptional<T>::value) return;
    try {
        ReadValue(*it, field);
    } catch (const JsonError& e) {
        throw e.Within(name);
    }
}

inline void ExpectObject(const nlohmann::json& j) {
    if (!j.is_object()) throw JsonError("", std::string("type must be object, but is ") + j.type_name());
}

// Parses text, reporting a syntax error as a JsonError.
nlohmann::json Parse(std::string_view text);

// Reads a whole record from text or a parsed document.
template <class T>
T FromJson(const nlohmann::json& j) {
    T value{};
    ReadValue(j, value);
    return value;
}
template <class T>
T FromJsonText(std::string_view text) {
    return FromJson<T>(Parse(text));
}

}  // namespace kestrel::json

#define KESTREL_JSON_TO_MEMBER(m) nlohmann_json_j[#m] = nlohmann_json_t.m;
#define KESTREL_JSON_FROM_MEMBER(m) ::kestrel::json::ReadMember(nlohmann_json_j, #m, nlohmann_json_t.m);

// Declares to_json/from_json for a record; place it in the record's namespace.
#define KESTREL_RECORD(Type, ...)                                                         \
    inline void to_json(nlohmann::json& nlohmann_json_j, const Type& nlohmann_json_t) {   \
        nlohmann_json_j = nlohmann::json::object();                                       \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KESTREL_JSON_TO_MEMBER, __VA_ARGS__))    \
    }                                                                                     \
    inline void from_json(const nlohmann::json& nlohmann_json_j, Type& nlohmann_json_t) { \
        ::kestrel::json::ExpectObject(nlohmann_json_j);                                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KESTREL_JSON_FROM_MEMBER, __VA_ARGS__))  \
    }
