/*
 * Loads the image table, checks it and answers sprite lookups. FromDocument is the path for
 * authored data: it checks the member names, maps the JSON onto the record, validates the rows and
 * then builds dic_ from configs. GetImage and GetUIButtonSkill read that dictionary, while the
 * health, flag and hero lookups read their row lists directly. A failed check throws ContentError
 * during loading, whereas a failed image or hero lookup later logs an error and returns an empty
 * Sprite.
 */
#include "foundation/ImageConfigs.h"

#include "foundation/ContentFiles.h"
#include "foundation/Util.h"
#include "platform/base/Log.h"

#include <set>

namespace kestrel {

namespace {

// emplace leaves an existing key alone, so for a duplicate type the earlier row wins.
std::map<ImageType, Sprite> BuildDic(const std::vector<ImageParam>& rows) {
    std::map<ImageType, Sprite> dic;
    for (const ImageParam& row : rows) dic.emplace(row.type, row.sprite);  // keeps the first
    return dic;
}

void Check(bool ok, const std::string& file, const std::string& field, const std::string& detail) {
    if (!ok) throw ContentError(file, field, detail);
}

void CheckRows(const std::vector<ImageParam>& rows, const std::string& name, const std::string& file) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Gives paths such as "configs[3].sprite", with the index counted from 0 as in the JSON
        // array.
        const std::string at = name + "[" + std::to_string(i) + "]";
        Check(rows[i].type != ImageType::none, file, at + ".type", "none is not an image");
        Check(static_cast<bool>(rows[i].sprite), file, at + ".sprite", "must not be empty");
    }
}

// Beyond the row checks, requires the five pieces of a health bar. Extra types and duplicates
// pass, since only presence is tested.
void CheckHealthSet(const std::vector<ImageParam>& rows, const std::string& name, const std::string& file) {
    CheckRows(rows, name, file);
    std::set<ImageType> present;
    for (const ImageParam& row : rows) present.insert(row.type);
    for (ImageType piece : {ImageType::ui_health_bg, ImageType::ui_level_bg, ImageType::ui_fill_health,
                            ImageType::ui_fill_health_after, ImageType::ui_line_health}) {
        Check(present.count(piece) > 0, file, name, "has no " + ToString(piece));
    }
}

}  // namespace

// dic_ is a copy, so call this again after changing configs, or GetImage keeps answering from the
// old rows.
void ImageConfigs::InitDic() { dic_ = BuildDic(configs); }

Sprite ImageConfigs::GetImage(ImageType type) const {
    auto it = dic_.find(type);
    if (it == dic_.end()) {
        Log::Error("Dic Image is missing :{0}", ToString(type));
        return {};
    }
    return it->second;
}

// Builds a new map on every call; a caller that needs it often should keep the result.
std::map<ImageType, Sprite> ImageConfigs::GetHealthImages(bool isLocalPlayer) const {
    return BuildDic(isLocalPlayer ? playerHealthImages : enemyHealthImages);
}

// Relies on ImageType giving the button frames the same numbers as the levels: silver is 2, so it
// asks for the image with value 2. Renumbering either enum breaks this without a compile error.
Sprite ImageConfigs::GetUIButtonSkill(CommonSkillLevel level) const {
    return GetImage(static_cast<ImageType>(static_cast<std::int16_t>(level)));
}

Sprite ImageConfigs::GetRandFlag(Random& rng) const {
    // An empty flag list passes Validate, so it is handled here before its size is used as the
    // random bound.
    if (flagsImage.empty()) return {};
    return flagsImage[static_cast<std::size_t>(Util::RandInt(rng, static_cast<int>(flagsImage.size())))];
}

// Linear search in which the first matching row wins, the same rule BuildDic applies to
// duplicates.
Sprite ImageConfigs::GetHeroImage(HeroType type) const {
    for (const HeroImageParam& row : heroImages) {
        if (row.type == type) return row.sprite;
    }
    Log::Error("Missing sprite of hero :{0}", ToString(type));
    return {};
}

ImageConfigs ImageConfigs::Load(const std::filesystem::path& dir) {
    return FromDocument(ContentFiles::ReadJson(dir, kFile), kFile);
}

ImageConfigs ImageConfigs::FromDocument(const nlohmann::json& document, const std::string& file) {
    if (!document.is_object()) throw ContentError(file, "", std::string("must be an object, but is ") + document.type_name());
    // A default record written to JSON supplies the permitted names, so a new record member is
    // accepted without a list to maintain here. Only the top level is compared.
    ContentFiles::RejectUnknownMembers(document, nlohmann::json(ImageConfigs{}), file);
    // Runs before the mapping so that an absent or null list is reported by name; an empty array
    // still counts as present.
    ContentFiles::RequireMembers(document, {"configs", "playerHealthImages", "enemyHealthImages", "flagsImage", "heroImages"},
                                 file);
    ImageConfigs images = ContentFiles::Read<ImageConfigs>(document, file);
    // Validation comes before the dictionary is built, so a table with bad rows is never returned.
    images.Validate(file);
    images.InitDic();
    return images;
}

// Stops at the first problem, because each Check throws.
void ImageConfigs::Validate(const std::string& file) const {
    CheckRows(configs, "configs", file);
    std::set<ImageType> present;
    for (const ImageParam& row : configs) present.insert(row.type);
    // The weapon buttons ask for their frame by level.
    for (ImageType frame : {ImageType::common_ui_button, ImageType::silver_ui_button, ImageType::gold_ui_button}) {
        Check(present.count(frame) > 0, file, "configs", "has no " + ToString(frame));
    }
    CheckHealthSet(playerHealthImages, "playerHealthImages", file);
    CheckHealthSet(enemyHealthImages, "enemyHealthImages", file);
    for (std::size_t i = 0; i < flagsImage.size(); ++i) {
        Check(static_cast<bool>(flagsImage[i]), file, "flagsImage[" + std::to_string(i) + "]", "must not be empty");
    }
    std::set<HeroType> heroes;
    for (std::size_t i = 0; i < heroImages.size(); ++i) {
        const std::string at = "heroImages[" + std::to_string(i) + "]";
        Check(heroImages[i].type != HeroType::None, file, at + ".type", "None is not a hero");
        Check(static_cast<bool>(heroImages[i].sprite), file, at + ".sprite", "must not be empty");
        heroes.insert(heroImages[i].type);
    }
    // Walks the enum's own table, so a hero added to HeroType makes loading fail until it has a
    // portrait row.
    for (const auto& [hero, name] : EnumInfo<HeroType>::members) {
        if (hero != HeroType::None) Check(heroes.count(hero) > 0, file, "heroImages", "has no " + std::string(name));
    }
}

}  // namespace kestrel
