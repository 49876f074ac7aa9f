#pragma once
// Realtime player property keys, set before joining a room.
namespace kestrel {

struct PlayerProp {
    static constexpr const char* HeroType = "HeroType";        // byte, a HeroType
    static constexpr const char* HeroLevel = "HeroLevel";      // byte
    static constexpr const char* DisplayName = "DisplayName";  // string
};

}  // namespace kestrel
