#pragma once
// The custom value types known to a serializer: one-byte code -> name and block length.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace kestrel {

class TypeRegistry {
public:
    struct Entry {
        std::string name;
        std::size_t blockLength = 0;
    };

    // False when the code is already taken (by another name or length) or the block
    // does not fit the wire's 16-bit length.
    bool Register(std::uint8_t code, std::string name, std::size_t blockLength);
    template <class T>
    bool Register() { return Register(T::TypeCode, T::TypeName, T::BlockLength); }

    const Entry* Find(std::uint8_t code) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::map<std::uint8_t, Entry> entries_;
};

}  // namespace kestrel
