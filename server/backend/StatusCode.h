#pragma once

namespace kestrel::backend {

// The statusCode values of game replies (documented in docs/backend-api.md).
namespace StatusCode {
inline constexpr int Ok = 200;
inline constexpr int BadRequest = 400;       // no such hero, box, pack, slot or point
inline constexpr int NotEnough = 402;        // too few coins, gems or cards
inline constexpr int NotAllowed = 403;       // not owned, not reached, already claimed, box not ready
inline constexpr int Busy = 409;             // another box is already counting down
inline constexpr int MaxLevel = 410;         // the hero is at its highest level
}  // namespace StatusCode

}  // namespace kestrel::backend
