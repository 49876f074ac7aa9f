#pragma once
// Builds the battle's screen objects: the controls canvas, the HUD canvas (clock, rank, kills,
// notifications, red flash, waiting panel, health bars, floating numbers, minimap) and the two
// cameras. Object names are stable so that tests and tools find pieces by path, e.g.
// "UIControl/SkillInput/BtnBomb". Objects are created in the world's active scene.
#include "platform/core/Ref.h"

namespace kestrel {

class CameraFollow;
class MapCanvasController;
class MinimapCam;
class MinimapMgr;
class UIControlMgr;
class UIGameHud;
class UIGameMgr;
class UIGameNotify;
class UIHealthMgr;
class UITextDamage;
class UIZoneHud;
class Vibration;
class World;

struct BattleUI {
    Ref<UIControlMgr> controls;
    Ref<UIGameMgr> gameMgr;
    Ref<UIGameHud> hud;
    Ref<UIGameNotify> notify;
    Ref<UIHealthMgr> healthMgr;
    Ref<UITextDamage> textDamage;
    Ref<MapCanvasController> map;
    Ref<MinimapMgr> minimap;
    Ref<CameraFollow> camera;
    Ref<MinimapCam> minimapCamera;
    Ref<UIZoneHud> zoneHud;
    Ref<Vibration> shaker;  // under the camera follower, carrying the main camera
};

class BattleUIBuilder {
public:
    // The skill buttons' cooldown shade: a disc the size of the button's face.
    static constexpr const char* kCooldownShadeSprite = "ui/cooldown_shade";

    static BattleUI Build(World& world);
};

}  // namespace kestrel
