#pragma once
// The boxes in the lobby: the box-opening popup's template, the box operations and detail panel
// on the home screen, and the opening of owed boxes when the lobby is entered.
namespace kestrel {

struct LobbyOptions;

class BoxesLobby {
public:
    static void Configure(LobbyOptions& options);
};

}  // namespace kestrel
