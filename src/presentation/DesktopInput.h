#pragma once
// Keyboard and mouse shortcuts of the battle controls, independent of any window system: the
// window passes keys by name ("W", "1", "Q", "Escape", ...) and the mouse, and this turns
// them into fingers on the same UI controls a touch would use, so shortcuts go exactly where
// presses go (hidden or disabled controls take neither).
//   W A S D      walk (a finger held on the movement stick)
//   1 2 3 4      hold to aim bomb, long gun, shotgun, skill toward the cursor; release fires
//   right mouse  the same for the skill; left mouse off the controls: the first weapon held
//   Q / E        health pack / disguise
//   Escape       cancels the aim in progress (released over the cancel zone)
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace kestrel {

class PlayerManager;
class UIBaseSkillButton;
class UIControlMgr;

class DesktopInput : public Component {
public:
    static constexpr int kMouseFinger = -1;
    static constexpr int kMoveFinger = 2001;
    static constexpr int kAimFinger = 2002;
    static constexpr int kItemFinger = 2003;
    enum class MouseButton { Left, Right };

    Ref<UIControlMgr> controls;
    // Says something short to the player ("Pick up a weapon"); the battle screen shows it.
    std::function<void(const std::string&)> hint;
    static constexpr const char* kNoWeaponHint = "Pick up a weapon";
    static constexpr float kHintRepeatSeconds = 2.5f;  // a held or hammered key says it once

    void KeyDown(std::string_view key);
    void KeyUp(std::string_view key);
    void MouseMove(glm::vec2 screen);
    // True when the press went to a control (or started an aim).
    bool MouseDown(MouseButton button, glm::vec2 screen);
    void MouseUp(MouseButton button, glm::vec2 screen);
    // Touch fingers pass straight through to the UI.
    bool FingerDown(int fingerId, glm::vec2 screen);
    void FingerMove(int fingerId, glm::vec2 screen);
    void FingerUp(int fingerId, glm::vec2 screen);

    // The stick value that aims `button` at the ground point under the cursor (zero without a
    // camera or a hero): the bomb's length is the fraction of its range, guns get full length.
    glm::vec2 AimValueToCursor(const UIBaseSkillButton& button) const;
    bool IsAiming() const { return aimFinger_ != 0; }
    glm::vec2 cursor() const { return cursor_; }

    void Update() override;

private:
    UIBaseSkillButton* ButtonForKey(std::string_view key) const;
    UIBaseSkillButton* FirstWeaponHeld() const;
    void StartAim(UIBaseSkillButton& button, std::string trigger);
    void EndAim();
    void CancelAim();
    void DragAim();
    void UpdateWalk();
    void UseItem(std::string_view key);
    glm::vec2 StickPoint(int fingerId, glm::vec2 value) const;
    void Hint(const std::string& text);

    std::set<std::string> held_;
    glm::vec2 cursor_{0.0f};
    int aimFinger_ = 0;       // finger of the aim in progress (ours or the mouse's)
    std::string aimTrigger_;  // key or mouse button that started it
    Ref<UIBaseSkillButton> aimButton_;
    bool walking_ = false;
    bool mouseOnControls_ = false;
    float lastHintAt_ = -1e9f;
};

}  // namespace kestrel
