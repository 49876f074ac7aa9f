#pragma once
// The player's graphics preset (a world service): 0 low .. 5 ultra, and what each one draws.
// The scene renderer draws at `resolutionScale` of the output size (stretched to fill it),
// leaves out renderers marked Renderer::Detail::Shadow without `shadows` and those marked
// Detail::Effect without `effects`. Kept in the persistent settings as "GRAPHICS_QUALITY".
#include <string>

namespace kestrel {

class SettingsStore;

class GraphicsQuality {
public:
    static constexpr const char* kSettingKey = "GRAPHICS_QUALITY";
    static constexpr int kLowest = 0;
    static constexpr int kHighest = 5;
    static constexpr int kDefault = 3;

    struct Preset {
        float resolutionScale = 1;
        bool shadows = true;
        bool effects = true;
    };

    // The preset of a level (clamped to 0..5): 0-1 half resolution, no shadows, no effects;
    // 2 three quarters, effects, no shadows; 3-4 full, shadows and effects; 5 full and all.
    static Preset PresetOf(int level);

    int level() const { return level_; }
    const Preset& preset() const { return preset_; }
    void SetLevel(int level);

    // The stored level, or the default when none is stored.
    void Load(const SettingsStore& settings);
    // Sets, stores and writes the settings at once.
    void Apply(int level, SettingsStore* settings);

private:
    int level_ = kDefault;
    Preset preset_ = PresetOf(kDefault);
};

}  // namespace kestrel
