#pragma once
// Sprites by ImageType and by HeroType (button frames, skill icons, health-bar pieces,
// flags, hero portraits). Missing keys log a short line and give an empty Sprite.
#include "foundation/CommonSkillLevel.h"
#include "foundation/HeroImageParam.h"
#include "foundation/ImageParam.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

class Random;

class ImageConfigs {
public:
    static constexpr const char* kFile = "images.json";

    std::vector<ImageParam> configs;
    std::vector<ImageParam> playerHealthImages;
    std::vector<ImageParam> enemyHealthImages;
    std::vector<Sprite> flagsImage;
    std::vector<HeroImageParam> heroImages;

    // Builds the lookup from `configs`; the first row of a type wins.
    void InitDic();
    // Logs "Dic Image is missing :{0}" and returns an empty sprite for an unknown type.
    Sprite GetImage(ImageType type) const;
    // The health-bar pieces of the local player's bar or of an enemy's (first row of a type wins).
    std::map<ImageType, Sprite> GetHealthImages(bool isLocalPlayer) const;
    // The button frame whose ImageType value equals the weapon level (1..3).
    Sprite GetUIButtonSkill(CommonSkillLevel level) const;
    // A flag drawn uniformly with `rng`; empty when there are none.
    Sprite GetRandFlag(Random& rng) const;
    // Logs "Missing sprite of hero :{0}" and returns an empty sprite when the hero has none.
    Sprite GetHeroImage(HeroType type) const;

    const std::map<ImageType, Sprite>& dic() const { return dic_; }

    static ImageConfigs Load(const std::filesystem::path& dir);
    static ImageConfigs FromDocument(const nlohmann::json& document, const std::string& file = kFile);
    void Validate(const std::string& file = kFile) const;

private:
    std::map<ImageType, Sprite> dic_;
};

KESTREL_RECORD(ImageConfigs, configs, playerHealthImages, enemyHealthImages, flagsImage, heroImages)

}  // namespace kestrel
