#pragma once
// The health bar and range indicator above a character.
namespace kestrel {

class IPlayerGUI {
public:
    virtual ~IPlayerGUI() = default;
    virtual void IsVisible(bool visible) = 0;
    // The bar hides while the character is disguised.
    virtual void IsMischief(bool disguised) = 0;
    // Starts the private skill's cooldown display.
    virtual void SetCooldown(float seconds) = 0;
};

}  // namespace kestrel
