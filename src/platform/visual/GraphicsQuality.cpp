/*
 * Turns a graphics level into drawing settings; every change goes through SetLevel, which keeps
 * the level and its preset in step.
 */
#include "platform/visual/GraphicsQuality.h"

#include "platform/base/SettingsStore.h"

#include <algorithm>

namespace kestrel {

GraphicsQuality::Preset GraphicsQuality::PresetOf(int level) {
    switch (std::clamp(level, kLowest, kHighest)) {
        case 0:
        case 1:
            return {0.5f, false, false};
        case 2:
            return {0.75f, false, true};
        default:
            return {1.0f, true, true};
    }
}

void GraphicsQuality::SetLevel(int level) {
    level_ = std::clamp(level, kLowest, kHighest);
    preset_ = PresetOf(level_);
}

void GraphicsQuality::Load(const SettingsStore& settings) {
    SetLevel(settings.GetInt(kSettingKey, kDefault));
}

// With null settings the level applies but is not stored; otherwise the clamped level_ is written,
// so 9 is saved as 5.
void GraphicsQuality::Apply(int level, SettingsStore* settings) {
    SetLevel(level);
    if (!settings) return;
    settings->SetInt(kSettingKey, level_);
    settings->Save();
}

}  // namespace kestrel
