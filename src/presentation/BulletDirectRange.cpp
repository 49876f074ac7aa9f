/*
 * Draws the hero's aim on the ground with flat UI pieces that are shown by giving them a size and
 * hidden by setting that size to zero. ActiveRange picks the piece and the handler for a range
 * type. FollowDirect then runs that handler for each new aim and, for the strip and the disc, cuts
 * the result short at the first wall. DeactiveRange hides the pieces again. These calls share
 * range, radius, currRangeType and currRecttRangeUsing, so FollowDirect relies on an earlier
 * ActiveRange and does nothing after DeactiveRange.
 */
#include "presentation/BulletDirectRange.h"

#include "character/IPlayerAutoTarget.h"
#include "character/PlayerManager.h"
#include "foundation/LayerNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {

constexpr float kRadToDeg = 57.29578f;

// Positive degrees turn counter-clockwise on the canvas, which is why headings measured clockwise
// from +y are passed in negated.
void TurnAboutNormal(RectTransform& rt, float degrees) {
    rt.transform().SetLocalEulerAngles({0, 0, degrees});
}

// A piece starts with no size, so it stays unseen until it is given one. The pivot is the point
// that holds still when the piece is resized or turned: {0.5, 0} makes a strip or line grow
// outwards from its inner end, {0.5, 0.5} keeps a disc centred.
RectTransform& Piece(RectTransform& parent, const char* name, const char* sprite, glm::vec2 pivot) {
    RectTransform& rt = parent.CreateChild(name);
    rt.SetPivot(pivot);
    rt.SetSizeDelta({0, 0});
    Image& image = rt.gameObject().AddComponent<Image>();
    image.sprite = sprite;
    image.raycastTarget = false;
    return rt;
}

int WallMask() {
    return Layers::Mask({LayerNames::STATIC_OBJECT, LayerNames::HOUSE});
}

}  // namespace

BulletDirectRange& BulletDirectRange::Create(GameObject& parent) {
    GameObject& object = parent.scene().CreateObject("UIRange");
    object.transform().SetParent(&parent.transform(), false);
    object.transform().SetLocalPosition({0, 0.05f, 0});
    // The canvas lies on the ground: its +y is the world's +z.
    object.transform().SetLocalEulerAngles({90, 0, 0});
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.renderMode = Canvas::RenderMode::WorldSpace;
    RectTransform& root = RectTransform::Of(object);
    root.SetSizeDelta({0, 0});
    auto& range = object.AddComponent<BulletDirectRange>();
    range.rectrOutline = Piece(root, "Outline", "ui/range_circle", {0.5f, 0.5f});
    range.rectrDirectRange = Piece(root, "DirectRange", "ui/range_strip", {0.5f, 0.0f});
    range.recttrPointRange = Piece(root, "PointRange", "ui/range_disc", {0.5f, 0.5f});
    // This parent takes the heading of the aim while the image inside it takes the half-angle
    // offset, so neither turn overwrites the other.
    RectTransform& spread = root.CreateChild("SpreadRange");
    spread.SetSizeDelta({0, 0});
    range.spreadRangeParent = spread;
    RectTransform& cone = Piece(spread, "SpreadImage", "ui/range_cone", {0.5f, 0.5f});
    Image* coneImage = cone.gameObject().GetComponent<Image>();
    // The fill starts at +y and runs clockwise, towards +x. ActiveRange depends on that start and
    // direction when it centres the wedge on the aim.
    coneImage->type = Image::Type::Filled;
    coneImage->fillMethod = Image::FillMethod::Radial360;
    coneImage->fillOrigin = Image::Top;
    coneImage->fillClockwise = true;
    range.spreadImage = *coneImage;
    range.recttrLine1 = Piece(cone, "Line1", "", {0.5f, 0.0f});
    range.recttrLine2 = Piece(cone, "Line2", "", {0.5f, 0.0f});
    return range;
}

void BulletDirectRange::Start() {
    HideAll();
}

void BulletDirectRange::HideAll() {
    for (auto* piece : {&rectrOutline, &rectrDirectRange, &recttrPointRange, &recttrLine1, &recttrLine2})
        if (RectTransform* rt = piece->get()) rt->SetSizeDelta({0, 0});
    if (Image* cone = spreadImage.get()) cone->rectTransform().SetSizeDelta({0, 0});
}

void BulletDirectRange::Initiate(PlayerManager& player) {
    playerMgr = player;
}

void BulletDirectRange::RunByTool() {
    for (Image* image : gameObject().GetComponentsInChildren<Image>(true)) image->raycastTarget = false;
}

void BulletDirectRange::ActiveRange(UIRangeType type, float rangeValue, float spreadAngle,
                                    float radiusValue) {
    range = rangeValue;
    radius = radiusValue;
    currRangeType = type;
    // The outline takes the full range, so it has to be sized before the direct case below
    // shortens the range field.
    if (RectTransform* outline = rectrOutline.get()) outline->SetSizeDelta({2 * range, 2 * range});
    currRecttRangeUsing = Ref<RectTransform>();
    OnFollowDirect = nullptr;
    switch (type) {
        case UIRangeType::angle:
            if (Image* cone = spreadImage.get()) {
                // With a spread of 60 degrees the fill is 60 / 360, a sixth of the disc. Turning
                // the image by +30 makes the wedge run from 30 degrees left of the aim to 30
                // degrees right of it.
                cone->SetFillAmount(spreadAngle / 360.0f);
                TurnAboutNormal(cone->rectTransform(), spreadAngle * 0.5f);
                currRecttRangeUsing = cone->rectTransform();
            }
            if (RectTransform* line = recttrLine1.get()) TurnAboutNormal(*line, -spreadAngle);
            if (RectTransform* line = recttrLine2.get()) TurnAboutNormal(*line, 0);
            OnFollowDirect = [this](glm::vec2 d) { MoveSpreadRange(d); };
            break;
        case UIRangeType::point:
            if (RectTransform* disc = recttrPointRange.get()) {
                disc->SetSizeDelta({0, 0});
                PlayerManager* player = playerMgr.get();
                auto* autoTarget =
                    player ? player->gameObject().GetComponentInChildren<IPlayerAutoTarget>(true) : nullptr;
                // The disc opens on the automatic target if there is one within range, measured
                // flat on the ground. Otherwise it stays hidden until the first aim that isn't
                // zero.
                if (auto target = autoTarget ? autoTarget->TargetPosition() : std::nullopt) {
                    glm::vec3 offset = *target - transform().position();
                    glm::vec2 flat(offset.x, offset.z);
                    if (glm::length(flat) <= range) {
                        disc->SetAnchoredPosition(flat);
                        disc->SetSizeDelta({2 * radius, 2 * radius});
                    }
                }
                currRecttRangeUsing = *disc;
            }
            OnFollowDirect = [this](glm::vec2 d) { MoveAreaRange(d); };
            break;
        case UIRangeType::direct:
            OnFollowDirect = [this](glm::vec2 d) { MoveDirectRange(d); };
            if (RectTransform* strip = rectrDirectRange.get()) currRecttRangeUsing = *strip;
            // The strip begins AHEAD_OF_DIRECT away from the hero, so its length is the rest of
            // the range: 10 becomes 9.207 and the far end still meets the outline. The field is
            // set anew on each activation, so the cut doesn't add up.
            range = range - AHEAD_OF_DIRECT;
            break;
        case UIRangeType::none:
            break;
    }
}

void BulletDirectRange::DeactiveRange() {
    // Only size is reset here. The disc keeps its anchored position, so GetPointPosition still
    // answers after the indicator is hidden.
    if (RectTransform* piece = currRecttRangeUsing.get()) piece->SetSizeDelta({0, 0});
    if (RectTransform* outline = rectrOutline.get()) outline->SetSizeDelta({0, 0});
    if (RectTransform* line = recttrLine1.get()) line->SetSizeDelta({0, 0});
    if (RectTransform* line = recttrLine2.get()) line->SetSizeDelta({0, 0});
    currRecttRangeUsing = Ref<RectTransform>();
    OnFollowDirect = nullptr;
}

void BulletDirectRange::FollowDirect(glm::vec2 d) {
    // The handler runs first and lays the piece out as if there were no walls; the ray below then
    // corrects the strip's length or the disc's place. Swapping the two would undo the correction.
    if (OnFollowDirect) OnFollowDirect(d);
    RectTransform* piece = currRecttRangeUsing.get();
    if (!piece || currRangeType == UIRangeType::angle || currRangeType == UIRangeType::none) return;
    float length = glm::length(d);
    if (length <= 0) return;
    glm::vec2 unit = d / length;
    float height = currRangeType == UIRangeType::point ? kRayHeightPoint : kRayHeightDirect;
    glm::vec3 origin = transform().position();
    // The ray runs at a fixed world height that replaces the hero's own y, and the mask limits it
    // to the two wall layers.
    origin.y = height;
    auto hit = Physics::Raycast(world(), origin, {unit.x, 0, unit.y}, range, WallMask(), false);
    if (currRangeType == UIRangeType::direct) {
        // A wall 5 units from the hero leaves a strip of 5 - 0.793 = 4.207. A wall nearer than the
        // strip's start gives zero, not a negative length.
        float stripLength = hit ? std::max(0.0f, hit->distance - AHEAD_OF_DIRECT) : range;
        piece->SetSizeDelta({DIRECT_RANGE_SIZE_X, stripLength});
    } else {
        // The disc lies at the aimed fraction of the range, never beyond the first wall.
        float reach = length * range;
        if (hit) reach = std::min(reach, hit->distance);
        piece->SetAnchoredPosition(unit * reach);
    }
}

void BulletDirectRange::MoveDirectRange(glm::vec2 d) {
    RectTransform* strip = rectrDirectRange.get();
    if (!strip || d == glm::vec2(0.0f)) return;
    glm::vec2 unit = glm::normalize(d);
    strip->SetSizeDelta({DIRECT_RANGE_SIZE_X, range});
    strip->SetAnchoredPosition(unit * AHEAD_OF_DIRECT);
    // The angle is taken clockwise from +y: for d = (1, 0) atan2 gives 90, and the turn of -90
    // points the strip along +x.
    TurnAboutNormal(*strip, -std::atan2(d.x, d.y) * kRadToDeg);
}

void BulletDirectRange::MoveAreaRange(glm::vec2 d) {
    RectTransform* disc = recttrPointRange.get();
    if (!disc || d == glm::vec2(0.0f)) return;
    disc->SetSizeDelta({2 * radius, 2 * radius});
    // The length of d is the share of the range, so (0.5, 0) with a range of 8 puts the centre 4
    // units along +x.
    disc->SetAnchoredPosition({d.x * range, d.y * range});
}

void BulletDirectRange::MoveSpreadRange(glm::vec2 d) {
    if (d == glm::vec2(0.0f)) return;
    if (Image* cone = spreadImage.get()) cone->rectTransform().SetSizeDelta({2 * range, 2 * range});
    if (RectTransform* parent = spreadRangeParent.get())
        TurnAboutNormal(*parent, -std::atan2(d.x, d.y) * kRadToDeg);
    if (RectTransform* line = recttrLine1.get()) line->SetSizeDelta({kLineWidth, range});
    if (RectTransform* line = recttrLine2.get()) line->SetSizeDelta({kLineWidth, range});
}

glm::vec3 BulletDirectRange::GetPointPosition() const {
    RectTransform* disc = recttrPointRange.get();
    if (!disc) return transform().position();
    return disc->transform().position();
}

}  // namespace kestrel
