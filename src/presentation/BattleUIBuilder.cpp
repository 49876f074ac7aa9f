/*
 * Assembles the battle's interface in code: a controls canvas with sticks, skill buttons and item
 * buttons, a HUD canvas under it, a follow camera on a rig and a second camera for the minimap.
 * Small helpers make placed rects, pictures and labels; larger ones combine them into buttons,
 * feed rows and health bars, and Build wires the results into the managing components and returns
 * handles to them. The canvas roots stay switched off until their children exist and their
 * references are set. Creation order matters too, since later siblings lie over earlier ones.
 */
#include "presentation/BattleUIBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"
#include "presentation/CameraFollow.h"
#include "presentation/Joystick.h"
#include "presentation/MapCanvasController.h"
#include "presentation/MinimapCam.h"
#include "presentation/MinimapMgr.h"
#include "presentation/NotifyTextOnly.h"
#include "presentation/UIBombSkill.h"
#include "presentation/UIControlMgr.h"
#include "presentation/UIGameHud.h"
#include "presentation/UIGameMgr.h"
#include "presentation/UIGameNotify.h"
#include "presentation/UIGetReady.h"
#include "presentation/UIHealth.h"
#include "presentation/UIHealthMgr.h"
#include "presentation/UIItemButton.h"
#include "presentation/UILongGunSkill.h"
#include "presentation/UINotifyItem.h"
#include "presentation/UIPrivateSkillButton.h"
#include "presentation/UIShortGunSkill.h"
#include "presentation/UISkillInput.h"
#include "presentation/UITextDamage.h"
#include "presentation/UIZoneHud.h"
#include "services/Vibration.h"

#include <string>

namespace kestrel {

namespace {

// White at zero alpha, so raising the alpha alone fades a picture in with its own colours. It also
// serves for unseen touch areas.
constexpr Color kClear{1, 1, 1, 0};
constexpr Color kPanel{0.05f, 0.07f, 0.10f, 0.55f};
constexpr Color kOutline{0.05f, 0.05f, 0.08f, 0.9f};
// The resting movement stick lets the battle under it show through.
constexpr float kIdleStickAlpha = 0.4f;

// Anchors and pivot share one point, so `at` is the distance from that point of the parent to the
// same point of the child. With anchor {1, 1} and `at` {-20, -12} the child's top right corner
// lies 20 in and 12 down from the parent's. As the anchors coincide, the size delta is the real
// size.
RectTransform& Child(RectTransform& parent, const std::string& name, glm::vec2 anchor, glm::vec2 at,
                     glm::vec2 size) {
    RectTransform& rt = parent.CreateChild(name);
    rt.SetAnchors(anchor, anchor);
    rt.SetPivot(anchor);
    rt.SetAnchoredPosition(at);
    rt.SetSizeDelta(size);
    return rt;
}

// Pinned to the parent's corners with zero offsets, the rect follows the parent's size. Callers
// inset it by changing the offsets afterwards, as the skill icon does with 30 on each side.
RectTransform& Stretch(RectTransform& parent, const std::string& name) {
    RectTransform& rt = parent.CreateChild(name);
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetOffsetMin({0, 0});
    rt.SetOffsetMax({0, 0});
    return rt;
}

// Pass `hits` as false for decoration: a picture left as a raycast target takes the touches meant
// for what lies under it.
Image& AddImage(RectTransform& rt, const std::string& sprite, Color color, bool hits = true) {
    Image& image = rt.gameObject().AddComponent<Image>();
    image.sprite = sprite;
    image.SetColor(color);
    image.raycastTarget = hits;
    return image;
}

// Labels are taken out of raycasts here, so a caption on a button does not swallow the press.
Text& AddText(RectTransform& rt, const std::string& text, float size, Color color = Color::White()) {
    Text& label = rt.gameObject().AddComponent<Text>();
    label.SetText(text);
    label.fontSize = size;
    label.SetColor(color);
    label.raycastTarget = false;
    return label;
}

// `order` ranks the canvases against each other: the controls use 10 and the HUD 5, which keeps
// the controls on top. Without the raycaster a canvas gets no touches, whatever its images say.
Canvas& RootCanvas(World& world, const std::string& name, int order, bool input) {
    GameObject& object = world.CreateObject(name);
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.sortingOrder = order;
    if (input) object.AddComponent<GraphicRaycaster>();
    return canvas;
}

// One counter of the HUD's top right: a dark chip `right` units in from the screen's right edge
// with an icon, the number (returned) and a caption under them.
Text& MakeCounter(RectTransform& hud, const std::string& name, float right, const std::string& icon,
                  const std::string& caption, const std::string& value) {
    // `right` is negative, as it is measured from the right edge. The callers step it by 176 (-20,
    // -196, -372): the chip's 166 plus a gap of 10. A wider chip needs a wider step.
    RectTransform& chip = Child(hud, name + "Chip", {1, 1}, {right, -12}, {166, 72});
    AddImage(chip, "", kPanel, false);
    RectTransform& iconRt = Child(chip, "Icon", {0, 1}, {10, -6}, {44, 44});
    AddImage(iconRt, icon, Color{1, 0.9f, 0.55f, 1}, false);
    // The number's box runs from 56 to 156 across the chip, just clear of the icon, which ends at
    // 54. Aligned right, a longer number grows towards the icon.
    RectTransform& valueRt = Child(chip, name, {1, 1}, {-10, -4}, {100, 48});
    Text& number = AddText(valueRt, value, 38);
    number.alignment = Text::Alignment::MiddleRight;
    number.outlineColor = kOutline;
    number.outlineWidth = 2;
    RectTransform& captionRt = Child(chip, "Caption", {0.5f, 0}, {0, 2}, {160, 22});
    AddText(captionRt, caption, 17, Color{0.85f, 0.88f, 0.95f, 1});
    return number;
}

// A stick's base and knob under `parent`.
void MakeStick(Joystick& stick, RectTransform& parent, float idleAlpha = 1) {
    RectTransform& base = parent.CreateChild("BackGround");
    // A stick that fades at rest gets its own group on the base, which dims the knob too because
    // the knob is its child. At the default of 1 no group is made and `look` stays unset; the aim
    // stick goes that way, since its parent already has a group that hides it.
    if (idleAlpha < 1) {
        CanvasGroup& look = base.gameObject().AddComponent<CanvasGroup>();
        look.blocksRaycasts = false;
        look.SetAlpha(idleAlpha);
        stick.look = look;
        stick.idleAlpha = idleAlpha;
    }
    AddImage(base, "ui/joystick_base", Color{1, 1, 1, 0.35f}, false);
    RectTransform& knob = base.CreateChild("Handle");
    AddImage(knob, "ui/joystick_knob", Color{1, 1, 1, 0.8f}, false);
    stick.backGround = base;
    stick.handle = knob;
}

// Builds a round skill button around the component class B. The parts are made first and handed to
// B at the end, so a new class works here if it has the same fields.
template <class B>
B& MakeSkillButton(RectTransform& area, const std::string& name, glm::vec2 at, const std::string& shortcut) {
    RectTransform& rt = area.CreateChild(name);
    rt.SetAnchoredPosition(at);
    rt.SetSizeDelta({216, 216});
    GameObject& object = rt.gameObject();
    // Off while it is put together: otherwise B could run with its picture and label references
    // still unset. The matching switch on comes after the last field is set.
    object.SetActive(false);
    Image& frame = AddImage(rt, "ui/button_skill", Color{1, 1, 1, 0.9f});
    CanvasGroup& group = object.AddComponent<CanvasGroup>();
    // The icon, shade, seconds and lock hang under this holder, which B receives as
    // transButtonSkill. Moving or scaling it carries them along and leaves the frame and the
    // shortcut label where they are.
    RectTransform& holder = Stretch(rt, "ButtonSkill");
    RectTransform& iconRt = Stretch(holder, "Icon");
    iconRt.SetOffsetMin({30, 30});
    iconRt.SetOffsetMax({-30, -30});
    Image& icon = AddImage(iconRt, "", Color::White(), false);
    // The shade is a disc picture of the button's face, so its pie stays inside the round button.
    RectTransform& cooldownRt = Stretch(holder, "Cooldown");
    Image& cooldown =
        AddImage(cooldownRt, BattleUIBuilder::kCooldownShadeSprite, Color{0, 0, 0, 0.6f}, false);
    // The shade is a pie measured from the top. It starts at 0, so a fresh button shows no
    // cooldown until the component raises the amount.
    cooldown.type = Image::Type::Filled;
    cooldown.fillMethod = Image::FillMethod::Radial360;
    cooldown.fillOrigin = Image::Top;
    cooldown.SetFillAmount(0);
    RectTransform& secondsRt = Stretch(holder, "CooldownSeconds");
    Text& seconds = AddText(secondsRt, "", 64);
    seconds.outlineColor = kOutline;
    seconds.outlineWidth = 3;
    // Made after the icon, the shade and the seconds, so the lock covers them.
    RectTransform& lockedRt = Stretch(holder, "Locked");
    AddImage(lockedRt, "ui/locked", Color{0, 0, 0, 0.4f}, false);
    RectTransform& keyRt = Child(rt, "Shortcut", {1, 1}, {-10, -10}, {60, 40});
    Text& key = AddText(keyRt, shortcut, 26, Color{1, 0.95f, 0.6f, 1});
    B& button = object.AddComponent<B>();
    button.myCanvas = group;
    button.imgSkillIcon = icon;
    button.imgCooldown = cooldown;
    button.transButtonSkill = holder;
    button.objLocked = lockedRt.gameObject();
    button.uiEffects = {Ref<Image>(frame), Ref<Image>(icon)};
    button.txtShortcut = key;
    button.txtCooldown = seconds;
    // Checked at compile time: a B with an imgButtonImage field gets the frame, and one without it
    // still compiles because the assignment is dropped.
    if constexpr (requires { button.imgButtonImage; }) button.imgButtonImage = frame;
    button.OfferJoystick = {0, 0};
    object.SetActive(true);
    return button;
}

// Anchored to the parent's bottom right corner, so `at` has a negative x. Like the skill buttons
// it is assembled switched off, and the Button is in place before UIItemButton is added.
UIItemButton& MakeItemButton(RectTransform& parent, const std::string& name, ItemType type, glm::vec2 at,
                             const std::string& sprite, const std::string& shortcut) {
    RectTransform& rt = Child(parent, name, {1, 0}, at, {110, 110});
    GameObject& object = rt.gameObject();
    object.SetActive(false);
    AddImage(rt, sprite, Color::White());
    object.AddComponent<Button>();
    // Pivot at the bottom centre and 30 down: the 34 high label hangs below the button and
    // overlaps its lower edge by 4.
    RectTransform& amountRt = Child(rt, "Amount", {0.5f, 0}, {0, -30}, {110, 34});
    Text& amount = AddText(amountRt, "0/3", 24);
    RectTransform& keyRt = Child(rt, "Shortcut", {1, 1}, {-6, -6}, {40, 34});
    Text& key = AddText(keyRt, shortcut, 24, Color{1, 0.95f, 0.6f, 1});
    UIItemButton& item = object.AddComponent<UIItemButton>();
    item.itemType = type;
    item.txtAmount = amount;
    item.txtShortcut = key;
    object.SetActive(true);
    return item;
}

// Builds the controls canvas from the inside out: the movement stick, the skill area with its
// buttons, the two item buttons, and last the UIControlMgr that ties them together. The root is
// off throughout, so the inner parts that are switched on earlier do not become active in the
// scene until the end.
UIControlMgr& BuildControls(World& world) {
    Canvas& canvas = RootCanvas(world, "UIControl", 10, true);
    GameObject& root = canvas.gameObject();
    root.SetActive(false);
    RectTransform& rootRt = RectTransform::Of(root);
    CanvasGroup& group = root.AddComponent<CanvasGroup>();

    RectTransform& moveRt = rootRt.CreateChild("JoystickMove");
    // The movement stick answers over the left 45% of the width and the lower 80% of the height,
    // not just where its picture is drawn.
    moveRt.SetAnchors({0, 0}, {0.45f, 0.8f});
    moveRt.SetOffsetMin({0, 0});
    moveRt.SetOffsetMax({0, 0});
    // This unseen image is the touch target. The stick's base and knob take no hits, so removing
    // it would leave the area deaf.
    AddImage(moveRt, "", kClear);
    moveRt.gameObject().SetActive(false);
    Joystick& move = moveRt.gameObject().AddComponent<Joystick>();
    MakeStick(move, moveRt, kIdleStickAlpha);
    moveRt.gameObject().SetActive(true);

    RectTransform& areaRt = Child(rootRt, "SkillInput", {1, 0}, {0, 0}, {540, 540});
    GameObject& area = areaRt.gameObject();
    area.SetActive(false);
    AddImage(areaRt, "", kClear);
    // Made before the buttons, so the aim stick lies under them. Its group starts at alpha 0 and
    // lets touches through; the skill input receives that group as joystickCanvas and can show the
    // stick by raising the alpha.
    RectTransform& aimRt = Stretch(areaRt, "AimStick");
    CanvasGroup& aimGroup = aimRt.gameObject().AddComponent<CanvasGroup>();
    aimGroup.blocksRaycasts = false;
    aimGroup.SetAlpha(0);
    MakeSkillButton<UIBombSkill>(areaRt, "BtnBomb", {-140, -160}, "1");
    MakeSkillButton<UILongGunSkill>(areaRt, "BtnLongGun", {-160, 70}, "2");
    MakeSkillButton<UIShortGunSkill>(areaRt, "BtnShortGun", {60, 130}, "3");
    MakeSkillButton<UIPrivateSkillButton>(areaRt, "BtnSkill", {130, -130}, "4");
    // The name comes from UISkillInput, so that class and this tree cannot disagree about it. The
    // image starts with no size and is therefore unseen until something gives it one.
    RectTransform& cancelRt = areaRt.CreateChild(UISkillInput::CANCLE_SKILL_IMAGE_NAME);
    cancelRt.SetAnchoredPosition({-40, 330});
    cancelRt.SetSizeDelta({0, 0});
    AddImage(cancelRt, "ui/cancel_skill", Color{1, 0.3f, 0.3f, 0.8f});
    // Added after the skill buttons, so they are already children of the area when the component
    // comes to life. It is itself a Joystick, which is why MakeStick accepts it.
    UISkillInput& skills = area.AddComponent<UISkillInput>();
    MakeStick(skills, aimRt);
    skills.joystickCanvas = aimGroup;
    skills.recttrCancleImg = cancelRt;
    area.SetActive(true);

    // The item buttons' right edges are 760 in from the screen's right edge. The skill area takes
    // up the first 540, which leaves 220 between them.
    UIItemButton& hp = MakeItemButton(rootRt, "BtnHp", ItemType::hp, {-760, 40}, "ui/item_hp", "Q");
    UIItemButton& mischief =
        MakeItemButton(rootRt, "BtnMischief", ItemType::mischief, {-760, 170}, "ui/item_mischief", "E");

    UIControlMgr& controls = root.AddComponent<UIControlMgr>();
    controls.joystickMove = move;
    controls.uiSkillsMgr = skills;
    controls.uiHpItem = hp;
    controls.uiMischiefItem = mischief;
    controls.canvasGroup = group;
    root.SetActive(true);
    return controls;
}

// Rows stack downwards, 60 apart: slot 0 starts 124 below the top and slot 1 at 184, and a height
// of 52 leaves a gap of 8. The 124 clears the row of stars, which ends at 118.
UINotifyItem& MakeNotify(RectTransform& parent, int slot) {
    RectTransform& rt =
        Child(parent, "Notify" + std::to_string(slot), {1, 1}, {-20, -124.0f - 60.0f * slot}, {520, 52});
    GameObject& object = rt.gameObject();
    AddImage(rt, "", kPanel, false);
    // A kill reads "killer [how] victim": the killer to the left of the picture, the victim right.
    RectTransform& kill = Stretch(rt, "Kill");
    RectTransform& killerRt = Child(kill, "Killer", {0.5f, 0.5f}, {-34, 0}, {210, 44});
    // Child put the pivot at the centre; moving it to the right edge makes -34 the place where the
    // name ends. The picture reaches 22 to each side, so 12 stay free between them. The victim's
    // name mirrors this.
    killerRt.SetPivot({1, 0.5f});
    Text& killer = AddText(killerRt, "", 24, Color{1, 0.85f, 0.3f, 1});
    killer.alignment = Text::Alignment::MiddleRight;
    RectTransform& causeRt = Child(kill, "Cause", {0.5f, 0.5f}, {0, 0}, {44, 44});
    Image& cause = AddImage(causeRt, "ui/kill_mark", Color::White(), false);
    RectTransform& dierRt = Child(kill, "Dier", {0.5f, 0.5f}, {34, 0}, {210, 44});
    dierRt.SetPivot({0, 0.5f});
    Text& dier = AddText(dierRt, "", 24);
    dier.alignment = Text::Alignment::MiddleLeft;
    RectTransform& textLayout = Stretch(rt, "Text");
    RectTransform& contentRt = Stretch(textLayout, "Content");
    Text& content = AddText(contentRt, "", 24);
    UINotifyItem& item = object.AddComponent<UINotifyItem>();
    // Both layouts fill the same row, the kill first and the plain text second. Keep this order
    // when adding a layout.
    item.notifyObjs = {kill.gameObject().ref(), textLayout.gameObject().ref()};
    item.txtKiller = killer;
    item.txtDier = dier;
    item.txtNotifyContent = content;
    item.imgCause = cause;
    item.defaultKillIcon = "ui/kill_mark";
    return item;
}

// Makes one complete, independent bar. Build hands it to UIHealthMgr as a factory, so nothing in
// here may rely on being called once.
UIHealth& MakeHealthBar(RectTransform& parent) {
    RectTransform& rt = parent.CreateChild("Health");
    rt.SetSizeDelta({214, 46});
    GameObject& object = rt.gameObject();
    CanvasGroup& group = object.AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    Image& bg = AddImage(rt, "", Color{0, 0, 0, 0.6f}, false);
    // The fill is shifted 18 right of the centre to make room for the level badge: in a bar 214
    // wide it runs from 39 to 211, while the badge ends at 32.
    RectTransform& fillArea = Child(rt, "Fill", {0.5f, 0}, {18, 4}, {172, 26});
    fillArea.SetPivot({0.5f, 0});
    // Both fills empty towards the left edge, and must keep the same origin to line up.
    auto fill = [&](const char* name, Color color) -> Image& {
        Image& image = AddImage(Stretch(fillArea, name), "", color, false);
        image.type = Image::Type::Filled;
        image.fillMethod = Image::FillMethod::Horizontal;
        image.fillOrigin = Image::Left;
        return image;
    };
    // Made before the main fill and so hidden behind it. It shows as a pale strip only where its
    // amount is larger, for example 0.8 behind a main fill of 0.6.
    Image& after = fill("FillAfter", Color{1, 1, 1, 0.8f});
    Image& main = fill("FillHp", Color::White());
    // Between the fills and the digits in creation order: the dividers cross the fill but not the
    // number.
    RectTransform& lines = Stretch(fillArea, "Lines");
    RectTransform& levelRt = Child(rt, "Level", {0, 0}, {2, 2}, {30, 30});
    Image& levelBg = AddImage(levelRt, "", Color{0.2f, 0.3f, 0.8f, 1}, false);
    RectTransform& levelTextRt = Stretch(levelRt, "Text");
    Text& level = AddText(levelTextRt, "1", 18);
    // The digits sit over the fill and its dividers with a dark edge, readable on any fill colour.
    RectTransform& hpRt = Stretch(fillArea, "Hp");
    Text& hp = AddText(hpRt, "", 21);
    hp.outlineColor = kOutline;
    hp.outlineWidth = 2;
    RectTransform& nameRt = Child(rt, "Name", {0.5f, 1}, {0, 22}, {220, 26});
    Text& name = AddText(nameRt, "", 19);
    name.outlineColor = kOutline;
    name.outlineWidth = 1.5f;
    RectTransform& flagRt = Child(rt, "Flag", {0, 1}, {-26, 20}, {24, 16});
    Image& flag = AddImage(flagRt, "", Color::White(), false);
    RectTransform& cooldownRt = Child(rt, "CooldownSkill", {1, 0}, {26, 4}, {22, 22});
    Image& cooldown = AddImage(cooldownRt, "", Color{0.3f, 0.8f, 1, 1}, false);
    cooldown.type = Image::Type::Filled;
    RectTransform& weaponRt = Child(rt, "WeaponIcon", {0.5f, 1}, {0, 70}, {60, 60});
    // Scale zero hides the weapon icon without switching it off; showing it means scaling it up.
    weaponRt.transform().SetLocalScale(glm::vec3(0.0f));
    Image& weapon = AddImage(weaponRt, "", Color::White(), false);
    RectTransform& toastRt = Child(rt, "Toast", {0.5f, 0.5f}, {0, -300}, {240, 40});
    // Zero alpha in the text colour: setting the words alone shows nothing, the alpha has to rise
    // as well.
    Text& toast = AddText(toastRt, "", 26, Color{1, 1, 1, 0});
    UIHealth& bar = object.AddComponent<UIHealth>();
    bar.canvasGroup = group;
    bar.imgHealthBg = bg;
    bar.imgFillHp = main;
    bar.imgFillHpAfter = after;
    bar.linesParent = lines;
    // A divider is 2 wide and as tall as its holder, because the vertical anchors span it and the
    // height delta is 0. It is made at the middle, so the caller has to place it along the bar.
    bar.lineTemplate = [](RectTransform& holder) -> RectTransform& {
        RectTransform& line = holder.CreateChild("Line");
        line.SetAnchors({0.5f, 0}, {0.5f, 1});
        line.SetSizeDelta({2, 0});
        AddImage(line, "ui/line_health", Color{0, 0, 0, 0.45f}, false);
        return line;
    };
    bar.imgLevelBg = levelBg;
    bar.txtLevel = level;
    bar.txtHealth = hp;
    bar.txtDisplayName = name;
    bar.imgFlag = flag;
    bar.objCooldownSkill = cooldownRt.gameObject();
    bar.imgFillCooldownPSkill = cooldown;
    bar.imgWeaponIcon = weapon;
    bar.txtToast = toast;
    bar.rectToast = toastRt;
    bar.healthBar = rt;
    return bar;
}

}  // namespace

// Call it once for a battle scene: each call creates new canvases and cameras in the world. The
// HUD's layers are made from back to front, and the root is switched on when the last component is
// wired.
BattleUI BattleUIBuilder::Build(World& world) {
    BattleUI ui;
    ui.controls = BuildControls(world);

    Canvas& canvas = RootCanvas(world, "UIHud", 5, true);
    GameObject& root = canvas.gameObject();
    root.SetActive(false);
    RectTransform& rootRt = RectTransform::Of(root);

    // Health bars and floating numbers lie under everything else of the HUD.
    RectTransform& healthRt = Stretch(rootRt, "Healths");
    // The bars float over the battlefield, so the whole panel lets touches through.
    healthRt.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
    UIHealthMgr& healthMgr = healthRt.gameObject().AddComponent<UIHealthMgr>();
    healthMgr.healthPanelRect = healthRt;
    healthMgr.canvasTarget = canvas;
    healthMgr.healthTemplate = [](RectTransform& parent) -> UIHealth& { return MakeHealthBar(parent); };
    RectTransform& damageRt = Stretch(rootRt, "TextDamage");
    // Shares the canvas with the health bars but has its own layer above them, so the numbers are
    // not hidden by a bar.
    UITextDamage& textDamage = damageRt.gameObject().AddComponent<UITextDamage>();
    textDamage.canvasTarget = canvas;
    // Light colours with a dark edge read on every hero's colour and on the ground.
    textDamage.redTextColor = Color{1, 0.42f, 0.35f, 1};
    textDamage.greenTextColor = Color{0.45f, 1, 0.4f, 1};
    textDamage.outlineColor = kOutline;

    RectTransform& hudRt = Stretch(rootRt, "GameHud");
    CanvasGroup& hudGroup = hudRt.gameObject().AddComponent<CanvasGroup>();
    RectTransform& timeRt = Child(hudRt, "TimePlay", {0.5f, 1}, {0, -12}, {200, 44});
    Text& timePlay = AddText(timeRt, "00:00", 34);
    // The counters at the top right, each an icon, its number and what it counts.
    Text& rank = MakeCounter(hudRt, "Rank", -20, "ui/icon_alive", "RANK", "");
    Text& kills = MakeCounter(hudRt, "KillCount", -196, "ui/icon_kills", "KILLS", "0");
    Text& trophies = MakeCounter(hudRt, "Trophies", -372, "lobby/trophy", "TROPHIES", "0");
    std::vector<Ref<Image>> stars;
    // Five stars of 26, 28 apart, with right edges from -508 to -396. They sit 8 below the
    // trophies chip, whose bottom is at 84, and start clear, so they show once they are coloured.
    for (int i = 0; i < 5; ++i) {
        RectTransform& starRt =
            Child(hudRt, "Star" + std::to_string(i), {1, 1}, {-508.0f + 28.0f * i, -92}, {26, 26});
        stars.emplace_back(AddImage(starRt, "ui/star", Color::Clear(), false));
    }
    // Starts with an alpha of 0 in its colour, so a kill has to set both the words and the alpha.
    RectTransform& confirmRt = Child(hudRt, "KillConfirm", {0.5f, 1}, {0, -190}, {900, 80});
    Text& confirm = AddText(confirmRt, "", 54, Color{1, 0.85f, 0.25f, 0});
    confirm.outlineColor = kOutline;
    confirm.outlineWidth = 3;
    // The zone: its timer under the clock, a warning under that, the arrow towards safety.
    RectTransform& zoneRt = Stretch(hudRt, "Zone");
    // The clock ends 56 below the top, the timer covers 58 to 92 and the warning 98 to 144.
    // Changing one height means moving those beneath it.
    RectTransform& zoneTimerRt = Child(zoneRt, "Timer", {0.5f, 1}, {0, -58}, {520, 34});
    Text& zoneTimer = AddText(zoneTimerRt, "", 26, Color{0.75f, 0.9f, 1, 1});
    zoneTimer.outlineColor = kOutline;
    zoneTimer.outlineWidth = 2;
    RectTransform& zoneWarningRt = Child(zoneRt, "Warning", {0.5f, 1}, {0, -98}, {900, 46});
    Text& zoneWarning = AddText(zoneWarningRt, "", 36, Color{1, 0.3f, 0.25f, 1});
    zoneWarning.outlineColor = kOutline;
    zoneWarning.outlineWidth = 3;
    RectTransform& zoneArrowRt = Child(zoneRt, "Arrow", {0.5f, 0.5f}, {0, 0}, {110, 110});
    // The pointer and the distance are separate children, so the pointer can turn towards safety
    // while the number stays upright.
    RectTransform& pointerRt = Stretch(zoneArrowRt, "Pointer");
    AddImage(pointerRt, "ui/zone_arrow", Color{1, 0.35f, 0.3f, 0.95f}, false);
    RectTransform& zoneDistanceRt = Child(zoneArrowRt, "Distance", {0.5f, 0.5f}, {0, 0}, {160, 40});
    Text& zoneDistance = AddText(zoneDistanceRt, "", 30);
    zoneDistance.outlineColor = kOutline;
    zoneDistance.outlineWidth = 2;
    zoneArrowRt.gameObject().SetActive(false);
    UIZoneHud& zoneHud = zoneRt.gameObject().AddComponent<UIZoneHud>();
    zoneHud.txtTimer = zoneTimer;
    zoneHud.txtWarning = zoneWarning;
    zoneHud.arrow = zoneArrowRt;
    zoneHud.arrowPointer = pointerRt;
    zoneHud.txtArrowDistance = zoneDistance;
    // The panel is the very object that carries UIZoneHud, so switching it off also switches off
    // the component's own object.
    zoneHud.panel = zoneRt;

    RectTransform& groupRt = Child(hudRt, "GroupBattleUI", {0.5f, 0.5f}, {0, 120}, {520, 90});
    // Hidden by scale zero, like the weapon icon, until the HUD scales it up.
    groupRt.transform().SetLocalScale(glm::vec3(0.0f));
    AddText(Stretch(groupRt, "Text"), "Fight!", 64, Color{1, 0.9f, 0.3f, 1});
    UIGameHud& hud = hudRt.gameObject().AddComponent<UIGameHud>();
    hud.txtRank = rank;
    hud.txtKillCount = kills;
    hud.txtTrophies = trophies;
    hud.txtTimePlay = timePlay;
    hud.starArrayImg = stars;
    // This group governs what lies under GameHud: the clock, the counters, the zone texts and the
    // minimap. The health bars, the damage numbers, the kill feed and the get ready screen are its
    // siblings and do not fade with it.
    hud.myCanvas = hudGroup;
    hud.groupBattleUI = groupRt;
    hud.uiHealthMgr = healthMgr;
    hud.uiTextDamage = textDamage;
    hud.txtKillConfirm = confirm;

    // Minimap: the scene seen from above through its own camera, the zone's ring and the
    // markers on top, the local hero's portrait beside it.
    RectTransform& mapFrame = Child(hudRt, "Minimap", {0, 1}, {10, -10}, {240, 240});
    AddImage(mapFrame, "", Color{0, 0, 0, 0.15f}, false);
    // The ring and the markers are children of this content and move with it; the cone, the arrow
    // and the portrait belong to the frame. The zero sizes are starting values, and the controller
    // receives these rects.
    RectTransform& mapContent = mapFrame.CreateChild("Map");
    mapContent.SetSizeDelta({0, 0});
    RectTransform& ringRt = mapContent.CreateChild("ZoneRing");
    ringRt.SetSizeDelta({0, 0});
    AddImage(ringRt, "ui/zone_ring", Color{0.55f, 0.85f, 1, 0.95f}, false);
    ringRt.gameObject().SetActive(false);
    RectTransform& markers = mapContent.CreateChild("Markers");
    markers.SetSizeDelta({0, 0});
    // The local hero's view: a pale wedge along its heading, under its arrow.
    RectTransform& coneRt = mapFrame.CreateChild("ViewCone");
    coneRt.SetSizeDelta({0, 0});
    Image& cone = AddImage(coneRt, "ui/cooldown_shade", Color{1, 1, 0.75f, 0.32f}, false);
    cone.type = Image::Type::Filled;
    cone.fillMethod = Image::FillMethod::Radial360;
    cone.fillOrigin = Image::Top;
    cone.fillClockwise = true;
    // The share of a full circle the wedge covers: 90 degrees would give 0.25. The pie opens
    // clockwise from the top instead of being centred on it, so a rotation that aims it has to
    // allow for half its width.
    cone.SetFillAmount(MapCanvasController::kViewConeDegrees / 360.0f);
    RectTransform& arrowRt = mapFrame.CreateChild("Arrow");
    arrowRt.SetSizeDelta({26, 26});
    AddImage(arrowRt, "ui/map_arrow", Color{1, 1, 0.4f, 1}, false);
    RectTransform& heroIconRt = Child(mapFrame, "HeroIcon", {1, 1}, {8, 0}, {56, 56});
    // With the pivot moved to its left edge the portrait stands outside the frame, 8 to the right
    // of it.
    heroIconRt.SetPivot({0, 1});
    Image& heroIcon = AddImage(heroIconRt, "", Color::White(), false);
    MapCanvasController& map = mapFrame.gameObject().AddComponent<MapCanvasController>();
    map.maskerGroups = markers;
    map.rectMap = mapContent;
    map.mapRect = mapFrame;
    map.mapArrow = arrowRt;
    map.viewCone = coneRt;
    map.zoneRing = ringRt;
    // The picture stretches with the marker, so sizing the marker is enough to size what is seen.
    // A new marker has no size and stays unseen until it gets one.
    map.markerTemplate = [](RectTransform& parent) -> RectTransform& {
        RectTransform& marker = parent.CreateChild("Marker");
        marker.SetSizeDelta({0, 0});
        RectTransform& image = Stretch(marker, "Hero");
        AddImage(image, "", Color{1, 0.35f, 0.3f, 1}, false);
        return marker;
    };
    MinimapMgr& minimap = mapFrame.gameObject().AddComponent<MinimapMgr>();
    minimap.imgHeroIcon = heroIcon;

    RectTransform& notifyRt = Stretch(rootRt, "Notify");
    UIGameNotify& notify = notifyRt.gameObject().AddComponent<UIGameNotify>();
    notify.objItems = {Ref<UINotifyItem>(MakeNotify(notifyRt, 0)),
                       Ref<UINotifyItem>(MakeNotify(notifyRt, 1))};
    // Set here because the feed is made after the zone's HUD. The callback keeps a Ref and checks
    // it at each call, so a message is dropped when the feed is gone.
    zoneHud.notify = [feed = Ref<UIGameNotify>(&notify)](const std::string& text) {
        if (UIGameNotify* f = feed.get()) f->PushNotify(std::make_shared<NotifyTextOnly>(text));
    };
    // The two full-screen tints lie over the HUD and the feed. They start clear and take no hits,
    // so they never block a touch, even while they show.
    RectTransform& hurtRt = Stretch(rootRt, "HurtFlash");
    notify.imgHurtFlash = AddImage(hurtRt, "ui/hurt_vignette", kClear, false);
    RectTransform& bloodRt = Stretch(rootRt, "WarmingBlood");
    notify.imgWarmingBlood = AddImage(bloodRt, "ui/warning_blood", kClear, false);

    // The last layer, so it covers the rest of the HUD. The controls still lie over it, as their
    // canvas has the higher order.
    RectTransform& readyRt = Stretch(rootRt, "GetReady");
    Image& blur = AddImage(readyRt, "", kPanel, false);
    RectTransform& startInRt = Child(readyRt, "StartIn", {0.5f, 0.5f}, {0, -10}, {300, 60});
    Text& startIn = AddText(startInRt, "", 44);
    RectTransform& matchingRt = Child(readyRt, "Matching", {0.5f, 0.5f}, {0, 60}, {400, 50});
    Text& matching = AddText(matchingRt, "Matching...", 36);
    RectTransform& readyZoneRt = Child(readyRt, "Zone", {0.5f, 0.5f}, {0, -80}, {600, 50});
    Text& readyZone = AddText(readyZoneRt, "", 30, Color{1, 0.72f, 0.25f, 1});
    UIGetReady& ready = readyRt.gameObject().AddComponent<UIGetReady>();
    ready.txtZone = readyZone;
    ready.txtStartIn = startIn;
    ready.txtMatching = matching;
    ready.imgBackgroundBlur = blur;

    UIGameMgr& gameMgr = root.AddComponent<UIGameMgr>();
    gameMgr.uiGetReady = ready;
    // The same clock label that UIGameHud holds, so two components can write to it.
    gameMgr.txtTimePlay = timePlay;
    root.SetActive(true);

    // The follower moves the rig; the camera sits on a shaker under it, so a shake moves the
    // view without fighting the follow.
    GameObject& camObject = world.CreateObject("CameraRig");
    CameraFollow& follow = camObject.AddComponent<CameraFollow>();
    GameObject& shakerObject = world.CreateObject("Main Camera");
    // False keeps the camera's local placement, so it sits exactly on the rig. The shaker can then
    // move it locally while the follower moves the parent.
    shakerObject.transform().SetParent(&camObject.transform(), false);
    shakerObject.tag = std::string(Camera::kMainCameraTag);
    shakerObject.AddComponent<Camera>();
    Vibration& shaker = shakerObject.AddComponent<Vibration>();
    shaker.vibrateOnAwake = false;  // shakes come from explosions and hits, not from the start

    // Stands apart from the rig, so a shake of the view leaves the minimap still.
    GameObject& miniObject = world.CreateObject("MinimapCamera");
    Camera& miniCam = miniObject.AddComponent<Camera>();
    miniCam.orthographic = true;
    // The orthographic size is half the height: 12 shows 24 units of the world in the 240 high
    // frame.
    miniCam.orthographicSize = 12;  // 240 units across, 10 a unit, when following the hero
    miniCam.depth = 1;
    glm::vec2 screen = UISystem::Of(world).screenSize();
    // Matches the minimap frame, as shares of the screen counted from the bottom left. The frame
    // starts 10 down and is 240 high, so its bottom is 250 below the top: on 1920 by 1080 that
    // gives x 0.005, y 0.769, width 0.125 and height 0.222. The screen size must be known and not
    // zero by now, and it is read once, so the frame and this rect have to be changed together.
    miniCam.rect = ViewRect{10 / screen.x, 1 - 250 / screen.y, 240 / screen.x, 240 / screen.y};
    miniObject.transform().SetLocalEulerAngles({90, 0, 0});
    MinimapCam& minimapCam = miniObject.AddComponent<MinimapCam>();

    // Handles into what was built above, for the caller to drive. The follower and the shaker are
    // separate entries because they sit on different objects.
    ui.gameMgr = gameMgr;
    ui.hud = hud;
    ui.notify = notify;
    ui.healthMgr = healthMgr;
    ui.textDamage = textDamage;
    ui.map = map;
    ui.minimap = minimap;
    ui.camera = follow;
    ui.shaker = shaker;
    ui.minimapCamera = minimapCam;
    ui.zoneHud = zoneHud;
    return ui;
}

}  // namespace kestrel
