/*
 * Names the one-byte codes that tell raised events apart. A code says which content to decode, so
 * sender and receiver must agree on both the number and the payload's shape.
 */
#pragma once
// The game's raised-event codes.
#include <cstdint>

namespace kestrel {

struct NetEventIDs {
    static constexpr std::uint8_t GM_START_GAME = 100;
    static constexpr std::uint8_t GM_END_GAME = 101;
    static constexpr std::uint8_t SPAWN_BOTS = 102;
    static constexpr std::uint8_t SPAWN_ITEMS = 103;
    static constexpr std::uint8_t ON_LOADED_SCENE_COMPLETE = 104;  // never sent: a remote call does this
    static constexpr std::uint8_t GM_START_GAME_LATE = 105;
    // Carries a NetDeathNotice, with the rank already given.
    static constexpr std::uint8_t GM_HAS_PLAYER_DEAD = 106;
    static constexpr std::uint8_t GM_SCALE_MAP = 107;
    // Carries a NetDeathReport from the dier's owner; the master answers to everyone with
    // GM_HAS_PLAYER_DEAD.
    static constexpr std::uint8_t GM_MASTER_ON_PLAYER_DEAD = 108;
    // The content is player-list JSON, as for SPAWN_BOTS.
    static constexpr std::uint8_t INSTANTIATE_PLAYER_LIST = 155;
    static constexpr std::uint8_t RemotePlayerInstantiationComplete = 156;
    static constexpr std::uint8_t StateChange = 157;                 // never sent
    static constexpr std::uint8_t ObjectInstantiation = 158;         // never sent
    static constexpr std::uint8_t ObjectDestruction = 159;           // never sent
    static constexpr std::uint8_t PrivatePlayerInstantiation = 160;  // never sent
    static constexpr std::uint8_t INSTANTIATE_PLAYER_NEW_JOINED = 161;
};

}  // namespace kestrel
