/*
 * Fills the waiting panel's texts: the matching line pulses by itself from Start, the waited time
 * changes when ShowSeconds is called, and the zone line is polled from the game each late update.
 */
#include "presentation/UIGetReady.h"

#include "battle/GameManager.h"
#include "platform/base/NumberFormat.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Text.h"
#include "presentation/ZoneGuide.h"

#include <fmt/format.h>

namespace kestrel {

std::string UIGetReady::FormatWaited(int seconds) {
    // 75 seconds splits into 1 and 15, shown as "01:15".
    std::string clock = NumberFormat::TwoDigits(seconds / 60) + ":" + NumberFormat::TwoDigits(seconds % 60);
    return fmt::format("<color=#ACFF00>{0}</color>", clock);
}

void UIGetReady::ShowSeconds(int seconds) {
    if (Text* text = txtStartIn.get()) text->SetText(FormatWaited(seconds));
}

void UIGetReady::Start() {
    // A loop count of -1 repeats without end, swinging between the text's own alpha and 0.6.
    if (Text* matching = txtMatching.get())
        TweenSystem::Of(world()).Fade(*matching, 0.6f, 0.5f).SetLoops(-1, LoopType::Yoyo);
}

void UIGetReady::LateUpdate() {
    Text* zone = txtZone.get();
    if (!zone) return;
    GameManager* conductor = GameManager::Of(world());
    const std::optional<float> left = conductor ? conductor->SecondsToZone() : std::nullopt;
    // With no game or no time to show, the line is blanked so that an old countdown doesn't
    // linger.
    zone->SetText(left ? "Zone starts closing in " + ZoneGuide::Clock(*left) : std::string());
}

}  // namespace kestrel
