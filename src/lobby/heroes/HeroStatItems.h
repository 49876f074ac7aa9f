#pragma once
// The stats tab's eight items and their pop-up details. An item shows a title and a value; its
// detail button opens its detail (title, description and one row per entry), and only one
// detail is open at a time (the tab closes the others when one opens). The weapon details add
// a button per weapon level that shows that level's figures ("Gold" 3, "Silver" 2, "Bronze" 1).
#include "data/HeroDataModel.h"
#include "lobby/heroes/UIStatDetailData.h"
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class Button;
class Image;
class RectTransform;
class Text;

enum class StatItemKind { Skill, Health, Damage, Speed, Range, Bomb, LongGun, Shortgun };

namespace HeroStatText {
// "{value}" rounded, or "{value} <color=#00FF69>+ {gain}</color>" with can-upgrade.
std::string Gain(float value, float upgrade, bool canUpgrade);
// The value written "0.0".
std::string OneDecimal(float value);
}  // namespace HeroStatText

// One row of a detail.
class UIStatDetailItem : public Component {
public:
    Ref<Image> icon;
    Ref<Text> tmpTitle, tmpValue;
};

class UIStatDetail : public Component {
public:
    static constexpr int kDefaultWeaponLevel = 3;

    Ref<Text> tmpTitle, tmpDescription;
    Ref<RectTransform> rowParent;
    std::vector<Ref<UIStatDetailItem>> rows;
    // Weapon details only: a button per weapon level (1..3) and the weapon record shown.
    std::vector<Ref<Button>> levelButtons;
    std::shared_ptr<BaseCommonSkillData> weapon;
    int weaponLevel = 0;

    // Title, description and one row per entry; starts hidden.
    void Fill(const UIStatDetailData& data);
    void Fill(const std::string& title, const std::string& description, const TextTable& rows);
    // Weapon details: rows from the record's level-`level` figures.
    void SetWeapon(std::shared_ptr<BaseCommonSkillData> record);
    void SelectLevel(int level);

    void Show();
    void Hide();
    bool IsOpen() const;
    std::vector<std::string> RowTexts() const;  // "title: value" per shown row

private:
    UIStatDetailItem& Row(std::size_t index);
    void ShowRows(std::size_t count);
};

class UIStatItem : public Component {
public:
    StatItemKind kind = StatItemKind::Health;
    Ref<Image> icon;
    Ref<Text> tmpTitle, tmpValue;
    Ref<Button> btnStatDetail;
    Ref<UIStatDetail> statDetail;
    Event<UIStatItem&> OnShowStatDetailEvent;
    Event<UIStatItem&> OnHideStatDetailEvent;

    // Value and detail for this hero.
    void OnInit(const HeroDataModel& hero, bool canUpgrade);
    // The detail button: closes an open detail, otherwise asks the tab to close the others and opens.
    void ToggleDetail();
    void CloseDetail();
};

// Builds an item row with its detail panel (under `detailParent`, so it draws above the list).
UIStatItem& BuildStatItem(RectTransform& parent, RectTransform& detailParent, StatItemKind kind, int row);

}  // namespace kestrel
