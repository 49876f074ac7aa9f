#pragma once
// A character's marker on the minimap; lives on its own object, shown while the character
// is visible to this client.
namespace kestrel {

class PlayerManager;

class IMapMarker {
public:
    virtual ~IMapMarker() = default;
    virtual void OnInitiate(PlayerManager& player) = 0;
};

}  // namespace kestrel
