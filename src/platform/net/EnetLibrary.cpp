/*
 * Runs ENet's global start-up on the first call and gives later callers the same stored result,
 * failure included.
 */
#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

#include <cstdlib>

namespace kestrel {

bool EnetLibrary::Ensure() {
    static const bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

}  // namespace kestrel
