#pragma once
// The hero screen in a lobby: its template in the lobby's screen manager (the home screen's
// hero button opens it).
namespace kestrel {

class World;
struct LobbyOptions;
struct LobbyScene;

namespace HeroScreens {
// Adds Install to the lobby's parts.
void Configure(LobbyOptions& options);
void Install(World& world, LobbyScene& lobby);
}

}  // namespace kestrel
