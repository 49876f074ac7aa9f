#pragma once
// A value of the realtime serializer: the payload of events, remote-call arguments,
// stream entries and properties.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kestrel {

// The index of each alternative in Value's variant.
enum class ValueType : std::uint8_t {
    Null, Byte, Bool, Int16, Int32, Int64, Float, Double, String, ByteArray, Array, Vector2, Vector3, Dictionary, Custom
};

const char* ToString(ValueType type);

// A registered game type: its one-byte code and its fixed-length block.
struct CustomValue {
    std::uint8_t code = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const CustomValue&) const = default;
};

class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value>;
    using ByteArray = std::vector<std::uint8_t>;

    Value() = default;
    Value(std::uint8_t v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(std::int16_t v) : v_(v) {}
    Value(std::int32_t v) : v_(v) {}
    Value(std::int64_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(ByteArray v) : v_(std::move(v)) {}
    Value(Array v) : v_(std::move(v)) {}
    Value(glm::vec2 v) : v_(v) {}
    Value(glm::vec3 v) : v_(v) {}
    Value(Dictionary v) : v_(std::move(v)) {}
    Value(CustomValue v) : v_(std::move(v)) {}

    ValueType type() const { return static_cast<ValueType>(v_.index()); }
    bool IsNull() const { return type() == ValueType::Null; }

    // The value as exactly T, or null when it holds another type.
    template <class T>
    const T* Get() const { return std::get_if<T>(&v_); }
    template <class T>
    T* Get() { return std::get_if<T>(&v_); }

    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, std::uint8_t, bool, std::int16_t, std::int32_t, std::int64_t, float, double,
                 std::string, ByteArray, Array, glm::vec2, glm::vec3, Dictionary, CustomValue>
        v_;
};

// Custom player and room properties.
using Properties = Value::Dictionary;

}  // namespace kestrel
