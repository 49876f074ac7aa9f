/*
 * Builds the stat rows of the hero screen with their detail panels and fills them from a hero's
 * data. BuildStatItem creates a row and its closed panel once; OnInit can then be run for one hero
 * after another, since the detail reuses its row objects and hides the surplus. Health, damage,
 * speed and range get their figures from HeroStatRows, while the skill and the weapons read the
 * hero's skill records. For a weapon the panel must be filled before SetWeapon, because filling
 * drops the record and creates the rows that the level figures are written into.
 */
#include "lobby/heroes/HeroStatItems.h"

#include "foundation/EnumNames.h"
#include "platform/ui/UIKit.h"
#include "lobby/heroes/HeroStatRows.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

#include <cmath>

namespace kestrel {

namespace {
constexpr Color kRow{0.1f, 0.13f, 0.22f, 0.92f};
constexpr Color kDetail{0.05f, 0.06f, 0.1f, 0.97f};
constexpr Color kInfo{0.25f, 0.4f, 0.7f, 1};
constexpr Color kYellow{1, 0.85f, 0.2f, 1};
constexpr float kRowHeight = 44;

struct KindInfo {
    const char* title;
    const char* description;
};

// An empty description is filled from elsewhere where there is one: the skill's comes from its
// record, and a weapon's is replaced by the name of the selected level.
KindInfo Info(StatItemKind kind) {
    switch (kind) {
        case StatItemKind::Health:
            return {"HEALTH", "HOW HARD IT IS TO KILL THIS CHARACTER."};
        case StatItemKind::Damage:
            return {"DAMAGE", "TOTAL DAMAGE FROM ALL ATTACKS."};
        case StatItemKind::Speed:
            return {"SPEED", "YOUR CHARACTER'S SPEED AND MOBILITY, INCLUDING ABILITIES."};
        case StatItemKind::Range:
            return {"RANGE", "THE AVERAGE DISTANCE OF THIS CHARACTER'S ATTACKS."};
        case StatItemKind::Skill:
            return {"SPECIAL", ""};
        case StatItemKind::Bomb:
            return {"BOMB", ""};
        case StatItemKind::LongGun:
            return {"LONGGUN", ""};
        case StatItemKind::Shortgun:
            return {"SHORTGUN", ""};
    }
    return {"", ""};
}

// Any kind other than Bomb and LongGun gives shortgun, so call it for weapon kinds alone, as the
// last branch of OnInit does.
CommonSkillType WeaponOf(StatItemKind kind) {
    if (kind == StatItemKind::Bomb) return CommonSkillType::bomb;
    if (kind == StatItemKind::LongGun) return CommonSkillType::longGun;
    return CommonSkillType::shortgun;
}

bool IsWeapon(StatItemKind kind) {
    return kind == StatItemKind::Bomb || kind == StatItemKind::LongGun || kind == StatItemKind::Shortgun;
}

const char* KindName(StatItemKind kind) {
    // Indexed by the enum's value, so the order has to follow StatItemKind and a new kind needs
    // its name here. The names become part of the object names, such as "StatHealth" and
    // "StatHealthDetail".
    const char* names[] = {"Skill", "Health", "Damage", "Speed", "Range", "Bomb", "LongGun", "Shortgun"};
    return names[static_cast<int>(kind)];
}

std::string Number(float value) {
    return fmt::format("{0}", value);
}
}  // namespace

namespace HeroStatText {
std::string Gain(float value, float upgrade, bool canUpgrade) {
    // The value and the gain are rounded separately, so they need not add up to the rounded next
    // value: 100.4 going to 105.8 shows 100 and + 5, although 105.8 alone would round to 106.
    const long shown = std::lround(value);
    if (!canUpgrade) return fmt::format("{0}", shown);
    return fmt::format("{0} <color=#00FF69>+ {1}</color>", shown, std::lround(upgrade - value));
}
std::string OneDecimal(float value) {
    return fmt::format("{0:.1f}", value);
}
}  // namespace HeroStatText

// --- detail

UIStatDetailItem& UIStatDetail::Row(std::size_t index) {
    using namespace UIKit;
    // Adds rows until the index exists and keeps them for later fills, so the returned row may
    // still carry the texts and icon of an earlier hero. Each row takes 34 units for a height of
    // 32, which puts Row2 at y -68.
    while (rows.size() <= index) {
        const float y = -float(rows.size()) * 34.0f;
        RectTransform& rt = Child(*rowParent, fmt::format("Row{0}", rows.size()), {0, 1}, {0, y}, {400, 32});
        UIStatDetailItem& item = rt.gameObject().AddComponent<UIStatDetailItem>();
        item.icon = AddImage(Child(rt, "Icon", {0, 0.5f}, {0, 0}, {28, 28}), kInfo, "", false);
        Text& title = AddText(Child(rt, "Title", {0, 0.5f}, {36, 0}, {230, 32}), "", 20);
        title.alignment = Text::Alignment::MiddleLeft;
        Text& value = AddText(Child(rt, "Value", {1, 0.5f}, {0, 0}, {140, 32}), "", 20, kYellow);
        value.alignment = Text::Alignment::MiddleRight;
        item.tmpTitle = title;
        item.tmpValue = value;
        rows.emplace_back(item);
    }
    return *rows[index];
}

void UIStatDetail::ShowRows(std::size_t count) {
    // Rows left over from a longer fill are switched off, not removed: with five rows and a count
    // of 3, the rows at index 3 and 4 go inactive.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]) rows[i]->gameObject().SetActive(i < count);
}

void UIStatDetail::Fill(const UIStatDetailData& data) {
    if (Text* t = tmpTitle.get()) t->SetText(data.Title);
    if (Text* t = tmpDescription.get()) t->SetText(data.Description);
    // The rows' parent is off while they are rewritten, so a half-filled list is not active at any
    // time.
    rowParent->gameObject().SetActive(false);
    for (std::size_t i = 0; i < data.listUIStatData.size(); ++i) {
        const UIStatData& entry = data.listUIStatData[i];
        UIStatDetailItem& row = Row(i);
        row.icon->sprite = entry.StatIcon.key;
        row.tmpTitle->SetText(entry.StatTitle);
        row.tmpValue->SetText(Number(entry.StatValue));
    }
    ShowRows(data.listUIStatData.size());
    rowParent->gameObject().SetActive(true);
    // Without a record SelectLevel does nothing, so the level buttons cannot write an earlier
    // weapon's figures over these rows. Hiding also means that a refill closes a detail that was
    // open.
    weapon.reset();
    Hide();
}

void UIStatDetail::Fill(const std::string& title, const std::string& description, const TextTable& table) {
    if (Text* t = tmpTitle.get()) t->SetText(title);
    if (Text* t = tmpDescription.get()) t->SetText(description);
    rowParent->gameObject().SetActive(false);
    for (std::size_t i = 0; i < table.rows().size(); ++i) {
        UIStatDetailItem& row = Row(i);
        // Table entries bring no icon, so one left in a reused row by the other Fill has to go.
        row.icon->sprite.clear();
        row.tmpTitle->SetText(table.rows()[i].first);
        row.tmpValue->SetText(table.rows()[i].second);
    }
    ShowRows(table.size());
    rowParent->gameObject().SetActive(true);
    weapon.reset();
    Hide();
}

// Takes the record for the level buttons, where the button at index i stands for level i + 1. A
// null record hides the buttons and leaves the rows as Fill wrote them; otherwise the default
// level is selected straight away.
void UIStatDetail::SetWeapon(std::shared_ptr<BaseCommonSkillData> record) {
    weapon = std::move(record);
    for (std::size_t i = 0; i < levelButtons.size(); ++i) {
        Button* b = levelButtons[i].get();
        if (!b) continue;
        if (auto* image = b->gameObject().GetComponent<Image>(); image && weapon)
            image->sprite = weapon->GetSpriteIcon(static_cast<std::uint8_t>(i + 1)).key;
        b->gameObject().SetActive(weapon != nullptr);
    }
    if (weapon) SelectLevel(kDefaultWeaponLevel);
}

void UIStatDetail::SelectLevel(int level) {
    // Levels start at 1 and end at the number of level buttons, so a detail built without such
    // buttons ignores the call.
    if (!weapon || level < 1 || level > int(levelButtons.size())) return;
    weaponLevel = level;
    // The empty first entry lets the level serve as the index; the test against 3 keeps a higher
    // level from reading past the end.
    const char* names[] = {"", "Bronze", "Silver", "Gold"};
    if (Text* t = tmpDescription.get(); t && level <= 3) t->SetText(names[level]);
    for (std::size_t i = 0; i < levelButtons.size(); ++i) {
        if (Button* b = levelButtons[i].get())
            if (auto* image = b->gameObject().GetComponent<Image>())
                image->SetColor(int(i) + 1 == level ? kYellow : Color{1, 1, 1, 0});
    }
    // Only the values change; the titles stay as Fill set them, so the figures have to come in the
    // order of the table's rows. If one list is shorter, the remaining rows keep their values.
    const std::vector<std::string> figures = weapon->GetListSkillData(level);
    for (std::size_t k = 0; k < rows.size() && k < figures.size(); ++k)
        if (rows[k]) rows[k]->tmpValue->SetText(figures[k]);
}

void UIStatDetail::Show() {
    gameObject().SetActive(true);
}

void UIStatDetail::Hide() {
    gameObject().SetActive(false);
}

bool UIStatDetail::IsOpen() const {
    return gameObject().activeSelf();
}

// Looks at each row's own active flag, so the texts can be read while the panel is closed.
std::vector<std::string> UIStatDetail::RowTexts() const {
    std::vector<std::string> out;
    for (const auto& row : rows)
        if (row && row->gameObject().activeSelf())
            out.push_back(row->tmpTitle->plainText() + ": " + row->tmpValue->plainText());
    return out;
}

// --- item

void UIStatItem::OnInit(const HeroDataModel& hero, bool canUpgrade) {
    UIStatDetail* detail = statDetail.get();
    const KindInfo info = Info(kind);
    std::string value;
    HeroStatRows rows(hero);
    UIStatSummaryData summary;
    UIStatDetailData data;
    data.Title = info.title;
    data.Description = info.description;
    switch (kind) {
        case StatItemKind::Health:
            rows.GetHealthData(summary, data);
            break;
        case StatItemKind::Damage:
            rows.GetDamageData(summary, data);
            break;
        case StatItemKind::Speed:
            rows.GetSpeedData(summary, data);
            break;
        case StatItemKind::Range:
            rows.GetRangeData(summary, data);
            break;
        // The skill and weapon kinds need nothing from HeroStatRows; their branches below leave
        // summary and data unused.
        default:
            break;
    }
    // These two kinds alone show the gain of the next level, so canUpgrade has no effect on the
    // others.
    if (kind == StatItemKind::Health || kind == StatItemKind::Damage) {
        value =
            HeroStatText::Gain(summary.uiStatData.StatValue, summary.uiStatData.StatUpgradeValue, canUpgrade);
        if (detail) detail->Fill(data);
    } else if (kind == StatItemKind::Speed || kind == StatItemKind::Range) {
        value = HeroStatText::OneDecimal(summary.uiStatData.StatValue);
        if (detail) detail->Fill(data);
    } else if (kind == StatItemKind::Skill) {
        std::shared_ptr<BasePrivateSkillData> skill = hero.PrivateSkill(hero.OwnSkillType());
        // The value is the name of the skill type, which is shown even when the hero has no record
        // for it; the detail then gets the plain title and no rows.
        value = ToString(hero.OwnSkillType());
        if (detail) {
            if (skill)
                detail->Fill(skill->skillName, skill->skillDescription, skill->GetDicSkillData());
            else
                detail->Fill(info.title, "", TextTable{});
        }
    } else {
        const CommonSkillType type = WeaponOf(kind);
        std::shared_ptr<BaseCommonSkillData> weapon = hero.CommonSkill(type);
        // A hero without this weapon's record shows "-", an empty table and, through SetWeapon
        // with null, no level buttons.
        value = weapon ? fmt::format("{0}", weapon->GetMaxDamage()) : std::string("-");
        if (detail) {
            const std::string title = kind == StatItemKind::Shortgun ? "SHORTGUN" : ToString(type);
            detail->Fill(title, "", weapon ? weapon->GetDicSkillData() : TextTable{});
            // Has to follow Fill, which resets the record and makes the rows that the default
            // level's figures go into.
            detail->SetWeapon(weapon);
        }
    }
    if (Text* t = tmpTitle.get()) t->SetText(info.title);
    if (Text* t = tmpValue.get()) t->SetText(value);
}

void UIStatItem::ToggleDetail() {
    UIStatDetail* detail = statDetail.get();
    if (!detail) return;
    if (detail->IsOpen()) {
        OnHideStatDetailEvent.Invoke(*this);
        detail->Hide();
        return;
    }
    // Raised before the detail opens, so a listener may close every detail, this one included, and
    // this one still ends up open. In the closing case above, the event likewise goes out while
    // the detail is still open.
    OnShowStatDetailEvent.Invoke(*this);
    detail->Show();
}

void UIStatItem::CloseDetail() {
    if (UIStatDetail* detail = statDetail.get()) detail->Hide();
}

// The row and its panel hang under different parents but use the same offset, so the detail lines
// up with its row when the parents do: row 2 is at y -2 * (44 + 6) = -100. The value stays empty
// until OnInit runs.
UIStatItem& BuildStatItem(RectTransform& parent, RectTransform& detailParent, StatItemKind kind, int row) {
    using namespace UIKit;
    const KindInfo info = Info(kind);
    const std::string name = std::string("Stat") + KindName(kind);
    RectTransform& rt = Child(parent, name, {0, 1}, {0, -float(row) * (kRowHeight + 6)}, {460, kRowHeight});
    AddImage(rt, kRow, "", false);
    Image& icon = AddImage(Child(rt, "Icon", {0, 0.5f}, {8, 0}, {32, 32}), kInfo, "", false);
    Text& title = AddText(Child(rt, "Title", {0, 0.5f}, {50, 0}, {170, kRowHeight}), info.title, 22);
    title.alignment = Text::Alignment::MiddleLeft;
    Text& value = AddText(Child(rt, "Value", {0, 0.5f}, {220, 0}, {180, kRowHeight}), "", 22, kYellow);
    value.alignment = Text::Alignment::MiddleLeft;
    Button& info_ = AddButton(Child(rt, "BtnDetail", {1, 0.5f}, {-6, 0}, {40, 36}), "i", kInfo, 24);

    // The detail, beside the list and above it.
    RectTransform& panel =
        Child(detailParent, name + "Detail", {0, 1}, {0, -float(row) * (kRowHeight + 6)}, {430, 260});
    AddImage(panel, kDetail, "", true);
    UIStatDetail& detail = panel.gameObject().AddComponent<UIStatDetail>();
    detail.tmpTitle = AddText(Child(panel, "Title", {0.5f, 1}, {0, -6}, {410, 34}), info.title, 26, kYellow);
    Text& description = AddText(Child(panel, "Description", {0.5f, 1}, {0, -40}, {410, 40}), "", 16);
    detail.tmpDescription = description;
    detail.rowParent = Child(panel, "Rows", {0, 1}, {14, -86}, {400, 160});
    if (IsWeapon(kind)) {
        // Added in level order, because SetWeapon and SelectLevel work out the level from the
        // index. Positions count back from the right edge: level 3 is at x -10, level 2 at -54 and
        // level 1 at -98, which leaves 4 units between buttons 40 wide.
        for (int level = 1; level <= 3; ++level) {
            Button& b = AddButton(Child(panel, fmt::format("BtnLevel{0}", level), {1, 1},
                                        {-10 - float(3 - level) * 44, -44}, {40, 40}),
                                  fmt::format("{0}", level), Color{1, 1, 1, 0}, 20);
            detail.levelButtons.emplace_back(b);
            Ref<UIStatDetail> d(&detail);
            b.onClick.Add([d, level] {
                if (d) d->SelectLevel(level);
            });
        }
    }
    panel.gameObject().SetActive(false);

    UIStatItem& item = rt.gameObject().AddComponent<UIStatItem>();
    item.kind = kind;
    item.icon = icon;
    item.tmpTitle = title;
    item.tmpValue = value;
    item.btnStatDetail = info_;
    item.statDetail = detail;
    return item;
}

}  // namespace kestrel
