/*
 * Fills a world with a fixed scene in one pass: camera, ground and roads, houses, bushes, heroes,
 * an item, the zone and a screen UI. Small helpers each create one object, attach its renderer and
 * set its look, and `Build` calls them with literal positions. Nothing here runs per frame; the
 * movement comes from two `DemoMotion` components, which overwrite their objects' positions once
 * updates begin. Flat shapes near the ground are layered by small height steps together with
 * negative sorting orders, so both must be kept in step when adding another.
 */
#include "DemoScene.h"

#include "DemoMotion.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/Camera.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/FigureRenderer.h"
#include "platform/visual/LabelRenderer.h"
#include "platform/visual/LineRenderer.h"
#include "platform/visual/QuadRenderer.h"
#include "platform/visual/SphereRenderer.h"

#include <string>

namespace kestrel {

namespace {

// `center` is the middle of the box, not its base, so callers that want it standing on the ground
// must raise it by half its height.
BoxRenderer& Box(World& world, std::string name, glm::vec3 center, glm::vec3 size, Color color,
                 int order = 0) {
    BoxRenderer& box = world.CreateObject(std::move(name)).AddComponent<BoxRenderer>();
    box.transform().SetPosition(center);
    box.size = size;
    box.SetColor(color);
    box.sortingOrder = order;
    return box;
}

BoxRenderer& House(World& world, glm::vec3 at, glm::vec3 size, Color walls, Color roof) {
    BoxRenderer& house = Box(world, "House", at + glm::vec3(0, size.y * 0.5f, 0), size, walls);
    house.hasRoof = true;
    house.roofHeight = size.y * 0.6f;
    house.roofColor = roof;
    return house;
}

// The bush sinks slightly into the ground so that its rounded underside doesn't show a gap. With
// size 2.4 the centre is 0.84 up and the vertical radius is 0.96, which leaves 0.12 below the
// surface.
void Bush(World& world, glm::vec3 at, float size, float alpha = 0.95f) {
    SphereRenderer& bush = world.CreateObject("Grass").AddComponent<SphereRenderer>();
    bush.transform().SetPosition(at + glm::vec3(0, size * 0.35f, 0));
    bush.radii = {size * 0.5f, size * 0.4f, size * 0.5f};
    bush.SetColor({0.18f, 0.52f, 0.2f, alpha});
}

// The figure and its name label share one object, so moving the returned figure's object takes the
// label along.
FigureRenderer& Hero(World& world, std::string name, glm::vec3 at, FigureShape shape, Color body,
                     WeaponStance stance, float yaw) {
    GameObject& object = world.CreateObject(name);
    object.transform().SetPosition(at);
    object.transform().SetEulerAngles({0, yaw, 0});
    FigureRenderer& figure = object.AddComponent<FigureRenderer>();
    figure.shape = shape;
    figure.SetColor(body);
    figure.stance = stance;
    figure.height = 1.8f;
    figure.radius = 0.45f;
    figure.outline = true;
    LabelRenderer& label = object.AddComponent<LabelRenderer>();
    // `name` was copied for the object above and is moved from here, so it must not be read after
    // this line.
    label.text = std::move(name);
    label.offset = {0, 2.75f, 0};
    label.fontSize = 16;
    label.SetColor(Color::White());
    return figure;
}

// A health bar standing over a hero, turned to the camera's pitch.
void HealthBar(World& world, glm::vec3 over, float health) {
    GameObject& object = world.CreateObject("HealthBar");
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    object.transform().SetPosition(over + glm::vec3(0, 2.2f, 0));
    object.transform().SetEulerAngles({45, 0, 0});
    // Scales canvas units down to world units: the 120 by 16 root becomes about 1.44 wide and 0.19
    // high, a little wider than the hero's body.
    object.transform().SetLocalScale(glm::vec3(0.012f));
    RectTransform& root = RectTransform::Of(object);
    root.SetSizeDelta({120, 16});
    root.gameObject().AddComponent<Image>().SetColor({0.1f, 0.1f, 0.1f, 0.8f});
    RectTransform& fill = root.CreateChild("imgHealth");
    // The anchors span the whole parent, so the size delta is a difference from its size: -4
    // leaves a fill of 116 by 12 within 120 by 16, with the dark background showing as a border.
    fill.SetAnchors({0, 0}, {1, 1});
    fill.SetSizeDelta({-4, -4});
    Image& bar = fill.gameObject().AddComponent<Image>();
    bar.type = Image::Type::Filled;
    bar.fillMethod = Image::FillMethod::Horizontal;
    // `health` is a fraction of the full bar, so 0.7 fills seven tenths of its width.
    bar.SetFillAmount(health);
    bar.SetColor({0.9f, 0.25f, 0.2f, 1});
}

void Ui(World& world) {
    UISystem::Of(world);  // the UI exists before its first canvas
    GameObject& canvasObject = world.CreateObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    RectTransform& root = RectTransform::Of(canvasObject);

    RectTransform& title = root.CreateChild("txtTitle");
    // Anchor and pivot both sit in the top left corner, so the offset below is a margin from that
    // corner at whatever screen size: 24 in and 16 down.
    title.SetAnchors({0, 1}, {0, 1});
    title.SetPivot({0, 1});
    title.SetAnchoredPosition({24, -16});
    title.SetSizeDelta({600, 48});
    Text& text = title.gameObject().AddComponent<Text>();
    text.fontSize = 30;
    text.alignment = Text::Alignment::UpperLeft;
    text.SetText("<color=#FFD34D>Kestrel</color> - the city is waiting");

    // A skill button's cooldown, as the battle will show it.
    RectTransform& skill = root.CreateChild("imgSkill");
    // The same scheme for the bottom right corner, where moving inwards means a negative x and a
    // positive y.
    skill.SetAnchors({1, 0}, {1, 0});
    skill.SetPivot({1, 0});
    skill.SetAnchoredPosition({-40, 40});
    skill.SetSizeDelta({110, 110});
    skill.gameObject().AddComponent<Image>().SetColor({0.1f, 0.1f, 0.15f, 0.7f});
    RectTransform& fill = skill.CreateChild("imgCooldown");
    fill.SetSizeDelta({110, 110});
    Image& cooldown = fill.gameObject().AddComponent<Image>();
    cooldown.type = Image::Type::Filled;
    cooldown.fillOrigin = Image::Top;
    cooldown.SetFillAmount(0.65f);
    cooldown.SetColor({0.95f, 0.75f, 0.2f, 0.85f});
}

}  // namespace

// Every call creates the full set of objects again, so it is meant for a world that doesn't hold
// the scene yet.
void DemoScene::Build(World& world) {
    // The battle's camera: 45 degrees down, following from behind and above.
    GameObject& cameraObject = world.CreateObject("Main Camera");
    cameraObject.tag = std::string(Camera::kMainCameraTag);
    // As far back as it is high, so at 45 degrees the middle of the view meets the ground at the
    // origin. Changing the height, distance or pitch alone shifts the scene off centre.
    cameraObject.transform().SetPosition({0, 22, -22});
    cameraObject.transform().SetEulerAngles({45, 0, 0});
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 30;
    camera.backgroundColor = {0.16f, 0.2f, 0.26f, 1};

    // The ground's top face lies exactly at height 0: centre -0.1 plus half of 0.2. The roads are
    // 0.01 thick and rest on it, and their higher sorting order places them after the ground.
    Box(world, "Ground", {0, -0.1f, 0}, {90, 0.2f, 90}, {0.47f, 0.62f, 0.38f, 1}, -100);
    Box(world, "Road", {0, 0.005f, -4}, {90, 0.01f, 4}, {0.36f, 0.36f, 0.38f, 1}, -90);
    Box(world, "Road", {-7, 0.005f, 0}, {4, 0.01f, 90}, {0.36f, 0.36f, 0.38f, 1}, -90);

    House(world, {-14, 0, 5}, {6, 3, 5}, {0.86f, 0.8f, 0.68f, 1}, {0.66f, 0.24f, 0.2f, 1});
    House(world, {6, 0, 7}, {7, 3.5f, 5}, {0.78f, 0.82f, 0.86f, 1}, {0.25f, 0.35f, 0.55f, 1});
    // This house stands at the same spot as the hero Copo below, who would be hidden under the
    // roof if it were shown.
    BoxRenderer& open = House(world, {13, 0, -1}, {5, 3, 6}, {0.9f, 0.74f, 0.6f, 1}, {0.5f, 0.3f, 0.2f, 1});
    open.SetRoofVisible(false);  // someone went in
    Box(world, "Crate", {-3, 0.6f, 2}, {1.2f, 1.2f, 1.2f}, {0.62f, 0.45f, 0.26f, 1});
    Box(world, "Wall", {2, 0.75f, -8.5f}, {8, 1.5f, 0.6f}, {0.7f, 0.68f, 0.64f, 1});

    Bush(world, {-2, 0, 7}, 2.4f);
    Bush(world, {-0.4f, 0, 7.6f}, 2.0f);
    Bush(world, {-11, 0, -6}, 2.6f, 0.45f);  // see-through: the local player hides in it
    Bush(world, {9, 0, -7}, 2.2f);

    FigureRenderer& player =
        Hero(world, "Tom", {0, 0, 0}, FigureShape::Column, {0.2f, 0.45f, 0.95f, 1}, WeaponStance::LongGun, 0);
    // The strip is an object of its own and doesn't inherit the walker's movement; `DemoMotion`
    // writes its two end points at each update. The motion keeps a plain pointer to it, so the
    // strip must live as long as the walker.
    GameObject& aimObject = world.CreateObject("AimStrip");
    LineRenderer& aim = aimObject.AddComponent<LineRenderer>();
    aim.width = 0.35f;
    aim.SetColor({1, 1, 1, 0.55f});
    aim.sortingOrder = -10;
    DemoMotion& walk = player.gameObject().AddComponent<DemoMotion>();
    // The motion replaces the hero's starting position: at time 0 it stands at {3.5, 0, -1}, and
    // the circle spans x from -1.5 to 3.5.
    walk.center = {1, 0, -1};
    walk.radius = 2.5f;
    walk.aim = &aim;

    // The bars are separate objects placed at the positions of Jenny and Guzo below. They don't
    // follow anyone, which works because those two heroes stand still; move a hero and its bar
    // together.
    HealthBar(world, {-5, 0, 3}, 0.7f);
    HealthBar(world, {7, 0, 1}, 0.35f);
    Hero(world, "Jenny", {-5, 0, 3}, FigureShape::Cone, {0.9f, 0.3f, 0.55f, 1}, WeaponStance::Shotgun, 120);
    Hero(world, "Guzo", {7, 0, 1}, FigureShape::Barrel, {0.85f, 0.55f, 0.15f, 1}, WeaponStance::Bomb, 250);
    Hero(world, "Copo", {13, 0, -1}, FigureShape::Pyramid, {0.55f, 0.3f, 0.8f, 1}, WeaponStance::None, 200);

    // An item on the ground with its pick-up ring.
    GameObject& item = world.CreateObject("Item");
    QuadRenderer& card = item.AddComponent<QuadRenderer>();
    card.sprite = "item/health";
    // Facing the camera would cancel the turning that the hop motion applies.
    card.billboard = false;
    card.size = {0.8f, 0.8f};
    card.SetColor({0.95f, 0.25f, 0.3f, 1});
    DemoMotion& hop = item.AddComponent<DemoMotion>();
    hop.kind = DemoMotion::Kind::Hop;
    hop.center = {-4, 0, -3};
    DiscRenderer& ring = world.CreateObject("PickupRing").AddComponent<DiscRenderer>();
    // Shares x and z with the hop's `center`, so the item stays above the middle of the ring while
    // it moves between 0.25 and 0.75 high.
    ring.transform().SetPosition({-4, 0.02f, -3});
    ring.radius = 0.9f;
    ring.innerRadius = 0.75f;
    ring.SetColor({1, 0.9f, 0.3f, 0.9f});
    ring.sortingOrder = -20;

    // The zone's edge, with its outside darkened.
    DiscRenderer& zone = world.CreateObject("Zone").AddComponent<DiscRenderer>();
    zone.transform().SetPosition({2, 0.03f, 2});
    zone.radius = 16;
    zone.innerRadius = 15.6f;
    zone.segments = 96;
    zone.SetColor({0.55f, 0.85f, 1, 0.95f});
    zone.sortingOrder = -30;
    DiscRenderer& outside = world.CreateObject("ZoneOutside").AddComponent<DiscRenderer>();
    outside.transform().SetPosition({2, 0.02f, 2});
    outside.radius = 60;
    // Equal to the zone's outer radius, so the darkened area begins where the bright edge ends.
    // Both discs also share centre and segment count, which makes their outlines coincide; change
    // them together.
    outside.innerRadius = 16;
    outside.segments = 96;
    outside.SetColor({0.6f, 0.1f, 0.1f, 0.25f});
    outside.sortingOrder = -31;

    Ui(world);
}

}  // namespace kestrel
