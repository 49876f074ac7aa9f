/*
 * Gives each value type a fixed lowercase name as a static string, so callers have nothing to
 * free.
 */
#include "platform/net/Value.h"

namespace kestrel {

const char* ToString(ValueType type) {
    switch (type) {
        case ValueType::Null: return "null";
        case ValueType::Byte: return "byte";
        case ValueType::Bool: return "bool";
        case ValueType::Int16: return "int16";
        case ValueType::Int32: return "int32";
        case ValueType::Int64: return "int64";
        case ValueType::Float: return "float";
        case ValueType::Double: return "double";
        case ValueType::String: return "string";
        case ValueType::ByteArray: return "byte array";
        case ValueType::Array: return "array";
        case ValueType::Vector2: return "vector2";
        case ValueType::Vector3: return "vector3";
        case ValueType::Dictionary: return "dictionary";
        case ValueType::Custom: return "custom";
    }
    // Reached only by a number outside the enum; without a default label, compilers can warn when
    // a new type has no case.
    return "?";
}

}  // namespace kestrel
