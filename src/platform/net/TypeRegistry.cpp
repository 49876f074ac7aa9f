/*
 * Keeps one name and block length per type code; repeating an identical registration succeeds,
 * while a conflicting one fails and leaves the first entry as it was.
 */
#include "platform/net/TypeRegistry.h"

namespace kestrel {

bool TypeRegistry::Register(std::uint8_t code, std::string name, std::size_t blockLength) {
    if (blockLength > 0xFFFF) return false;
    auto it = entries_.find(code);
    if (it != entries_.end()) return it->second.name == name && it->second.blockLength == blockLength;
    entries_[code] = Entry{std::move(name), blockLength};
    return true;
}

const TypeRegistry::Entry* TypeRegistry::Find(std::uint8_t code) const {
    auto it = entries_.find(code);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace kestrel
