/*
 * Chooses what the zone HUD shows on each LateUpdate. Before the zone is under way there is only
 * the countdown; without a living hero, only the timer; otherwise the timer, a warning and the
 * arrow. ZoneGuide::Of takes the zone's figures and ZoneGuide::Read measures the hero against
 * them. The result stays in reading_, which is emptied in the first two cases so that no old
 * reading is left for callers.
 */
#include "presentation/UIZoneHud.h"

#include "arena/MapScaler.h"
#include "battle/GameManager.h"
#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/visual/Camera.h"

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>

namespace kestrel {

namespace {

constexpr Color kWarnColor{1, 0.72f, 0.25f, 1};
constexpr Color kDangerColor{1, 0.3f, 0.25f, 1};

}  // namespace

void UIZoneHud::Start() {
    Hide();
    if (Text* timer = txtTimer.get()) timer->SetText("");
}

MapScaler* UIZoneHud::Zone() {
    // Searches again as long as the reference is empty, so a zone that appears after Start is
    // still found, and then kept.
    if (!zone) zone = world().FindObjectOfType<MapScaler>(true);
    return zone.get();
}

// Leaves the timer alone, because a dead hero's HUD still shows the zone's time.
void UIZoneHud::Hide() {
    if (Text* warning = txtWarning.get()) warning->SetText("");
    if (RectTransform* a = arrow.get()) a->gameObject().SetActive(false);
}

void UIZoneHud::ShowCountdown() {
    // Before the zone first moves: when it will, and a warning in its last seconds.
    GameManager* conductor = GameManager::Of(world());
    const std::optional<float> left = conductor ? conductor->SecondsToZone() : std::nullopt;
    // Rounded up, so 4.2 s left reads as 5 and 0 appears only when the time is up.
    const int seconds = left ? static_cast<int>(std::ceil(*left)) : 0;
    if (Text* timer = txtTimer.get())
        timer->SetText(left ? "Zone starts closing in " + ZoneGuide::Clock(*left) : std::string());
    if (Text* warning = txtWarning.get()) {
        if (left && *left <= kCountdownWarnSeconds) {
            warning->SetText(fmt::format("The zone starts closing in {} s", seconds));
            warning->SetColor(kWarnColor);
        } else {
            warning->SetText("");
        }
    }
}

void UIZoneHud::LateUpdate() {
    MapScaler* scaler = Zone();
    PlayerManager* player = hero.get();
    // Until the zone is announced it is neither shown on the map nor dangerous.
    const bool shown = scaler && scaler->outlineMask && scaler->outlineMask->activeInHierarchy();
    // An inactive zone has two meanings: with its timer at zero it has not started, and with time
    // on the timer it has stopped. Only the first goes to the countdown.
    if (!scaler || !shown || (!scaler->isActive && scaler->timer <= 0)) {
        reading_ = {};
        Hide();
        ShowCountdown();
        return;
    }
    if (!announced_) {
        // Set even when notify is empty and not reset afterwards, so the notice goes out at most
        // once per component.
        announced_ = true;
        if (notify) notify(kStartNotice);
    }
    const ZoneGuide::Zone figures = ZoneGuide::Of(*scaler);
    // The time to closing does not depend on the hero, so an empty position will do and the timer
    // works without one.
    if (Text* timer = txtTimer.get())
        timer->SetText(figures.active ? "Zone closes in " +
                                            ZoneGuide::Clock(ZoneGuide::Read(figures, {}).secondsToClosed)
                                      : std::string("The zone has stopped"));
    if (!player || player->IsDead) {
        reading_ = {};
        Hide();
        return;
    }
    const glm::vec3 at = player->GetPosition();
    reading_ = ZoneGuide::Read(figures, {at.x, at.z});

    if (Text* warning = txtWarning.get()) {
        // Being outside takes precedence; secondsToEdge has a value only for a hero who is inside
        // and in the edge's path.
        if (reading_.outside) {
            warning->SetText("Outside the zone! Get back inside");
            warning->SetColor(kDangerColor);
        } else if (reading_.secondsToEdge && *reading_.secondsToEdge <= ZoneGuide::kWarnSeconds) {
            warning->SetText(fmt::format("The zone reaches you in {} s",
                                         static_cast<int>(std::ceil(*reading_.secondsToEdge))));
            warning->SetColor(kWarnColor);
        } else {
            warning->SetText("");
        }
    }

    RectTransform* a = arrow.get();
    Camera* camera = Camera::Main(world());
    if (!a) return;
    // At the exact centre toSafety is zero and gives no direction to point in.
    if (!reading_.outside || !camera || reading_.toSafety == glm::vec2(0.0f)) {
        a->gameObject().SetActive(false);
        return;
    }
    // The direction on screen: from the hero towards a point a little way to safety.
    const glm::vec2 screen = UISystem::Of(world()).screenSize();
    // The y of toSafety is the world's z. Projecting two ground points lets the camera's turn and
    // tilt shape the arrow's direction.
    const glm::vec3 ahead = at + glm::vec3(reading_.toSafety.x, 0, reading_.toSafety.y) * 3.0f;
    const glm::vec3 v0 = camera->WorldToViewportPoint(at, screen);
    const glm::vec3 v1 = camera->WorldToViewportPoint(ahead, screen);
    RectTransform* area = panel ? panel.get() : a->parentRect();
    const glm::vec2 size = area ? area->size() : screen;
    // Scaling by the panel size brings in its aspect: a viewport step of (0.1, 0.1) on 1920 by
    // 1080 becomes (192, 108).
    glm::vec2 direction{(v1.x - v0.x) * size.x, (v1.y - v0.y) * size.y};
    // A point behind the camera does not project usefully, and a near-zero step cannot be
    // normalized below. toSafety is known to be non-zero here.
    if (v0.z <= 0 || v1.z <= 0 || glm::length(direction) < 1e-4f) direction = reading_.toSafety;
    a->gameObject().SetActive(true);
    // On 1920 by 1080 this leaves 1640 by 660. The insets are already taken off, so EdgePoint gets
    // a margin of 0.
    const glm::vec2 inner = glm::max(size - 2.0f * glm::vec2(kArrowInsetX, kArrowInsetY), glm::vec2(0.0f));
    a->SetAnchoredPosition(ZoneGuide::EdgePoint(inner, direction, 0));
    if (RectTransform* pointer = arrowPointer.get())
        pointer->transform().SetLocalEulerAngles({0, 0, ZoneGuide::ArrowDegrees(direction)});
    if (Text* distance = txtArrowDistance.get()) {
        distance->SetText(fmt::format("{} m", static_cast<int>(std::ceil(reading_.distanceToSafety))));
        // Placed 75 units opposite to the arrow's direction, towards the middle of the screen.
        distance->rectTransform().SetAnchoredPosition(-glm::normalize(direction) * 75.0f);
    }
}

}  // namespace kestrel
