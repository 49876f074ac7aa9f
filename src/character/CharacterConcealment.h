#pragma once
// Whether a character is hidden (in grass, say) and whether an enemy's sensor sees it,
// apart from the world. A seen character cannot hide, and one hidden is shown when seen.
// PlayerManager holds one and shows the change: materials, visuals, who is told.
namespace kestrel {

class CharacterConcealment {
public:
    bool isInOtherSensor = false;
    bool isInvisible = false;

    // Neither hidden already nor seen.
    bool CanHide() const { return !isInvisible && !isInOtherSensor; }
    void Hide() { isInvisible = true; }
    void Reveal() { isInvisible = false; }
    // Records whether a sensor sees the character; true when that must reveal it.
    bool SetSeen(bool seen) {
        isInOtherSensor = seen;
        return seen && isInvisible;
    }
};

}  // namespace kestrel
