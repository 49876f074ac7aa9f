// The value serializer on arbitrary bytes: never a crash or a read past the buffer, and
// whatever decodes re-encodes to something that decodes to the same bytes again.
#include "platform/net/ValueCodec.h"

#include <cstdlib>
#include <cstring>

using namespace kestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TypeRegistry* registry = [] {
        auto* r = new TypeRegistry();
        r->Register('L', "NetBulletData", 12);
        r->Register('J', "NetSpawnItemDie", 20);
        return r;
    }();
    std::span<const std::uint8_t> bytes(data, size);
    for (const TypeRegistry* reg : {static_cast<const TypeRegistry*>(nullptr), static_cast<const TypeRegistry*>(registry)}) {
        auto v = ValueCodec::Decode(bytes, reg);
        if (!v) continue;
        auto once = ValueCodec::Encode(*v);
        auto again = ValueCodec::Decode(once, reg);
        if (!again) std::abort();
        if (ValueCodec::Encode(*again) != once) std::abort();
    }
    return 0;
}
