#pragma once
// Realtime room property keys; both are lobby-visible and set only in the filtered test lobby.
namespace kestrel {

struct RoomProp {
    static constexpr const char* C0 = "C0";              // 32-bit int, the matching group
    static constexpr const char* MasterIP = "MasterIP";  // string, the master's local IPv4 address
};

}  // namespace kestrel
