/*
 * Checks the rows that HeroStatRows writes for a hero's damage, health, speed and range. The tests
 * build a hero model from fixtures, give it a stats configuration, then let the Get...Data methods
 * fill one summary record and one detail record. A test passes the same two records from call to
 * call, so its expectations hold only if a call replaces what the one before it left. The View
 * overloads flatten those records into RowView values, which compare as a whole and print readably
 * on failure.
 */
#include "data/HeroFixtures.h"
#include "lobby/heroes/HeroStatRows.h"
#include "platform/base/Log.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestrel::test {
namespace {

// The defaulted comparison is exact for floats too, so an expected value has to be reached in
// float arithmetic, as 4.1f + 7.0f is below.
struct RowView {
    std::string icon, title;
    float value, upgrade;
    friend bool operator==(const RowView&, const RowView&) = default;
    friend std::ostream& operator<<(std::ostream& o, const RowView& r) {
        return o << "{" << r.icon << ", " << r.title << ", " << r.value << ", " << r.upgrade << "}";
    }
};

RowView View(const UIStatData& r) {
    return {r.StatIcon.key, r.StatTitle, r.StatValue, r.StatUpgradeValue};
}
std::vector<RowView> View(const UIStatDetailData& d) {
    std::vector<RowView> out;
    for (const UIStatData& r : d.listUIStatData) out.push_back(View(r));
    return out;
}

TEST(HeroStatRows, TomAtLevel2WithIcons) {
    // Health 1000 (+10 %/level) raised to 1100 by the server configuration at level 2.
    auto tom = Model(HeroType::Tom, 2, WeaponsOf(HeroType::Tom), Skills());
    tom->SetGsStatsConfig(Stats(HeroType::Tom, 1000, 4.5f, 10));
    NamedIcons icons;
    const HeroStatRows rows(*tom, &icons);
    UIStatSummaryData summary;
    UIStatDetailData detail;
    rows.GetDamageData(summary, detail);
    // The damage summary adds up the weapon rows: 150 + 65 + 24 = 239 now and 160 + 70 + 24 = 254
    // after the upgrade.
    EXPECT_EQ(View(summary.uiStatData), (RowView{"stat:Damage", "Damage", 239, 254}));
    EXPECT_EQ(View(detail), (std::vector<RowView>{{"weapon:bomb", "BOMB", 150, 160},
                                                  {"weapon:longGun", "LONGGUN", 65, 70},
                                                  {"weapon:shortgun", "SHORTGUN", 24, 24}}));

    rows.GetHealthData(summary, detail);
    EXPECT_EQ(View(summary.uiStatData), (RowView{"stat:Health", "Health", 1100, 1320}));
    EXPECT_EQ(View(detail), (std::vector<RowView>{{"stat:Health", "Health", 1100, 1320}}));

    // The dash's reach is listed with speed, under the skill's name.
    rows.GetSpeedData(summary, detail);
    EXPECT_EQ(View(detail),
              (std::vector<RowView>{{"stat:Speed", "Speed", 4.5f, 4.5f}, {"skill:Dash", "Dash", 6, 6}}));
    // Speed is summed as well, dash included: 4.5 + 6 = 10.5.
    EXPECT_EQ(View(summary.uiStatData), (RowView{"stat:Speed", "Speed", 10.5f, 10.5f}));

    rows.GetRangeData(summary, detail);
    EXPECT_EQ(View(detail), (std::vector<RowView>{{"weapon:bomb", "BOMB", 8, 8},
                                                  {"weapon:longGun", "LONGGUN", 10, 10},
                                                  {"weapon:shortgun", "SHORTGUN", 6, 6}}));
    EXPECT_EQ(View(summary.uiStatData), (RowView{"stat:Range", "Range", 8, 8}));  // the mean
}

TEST(HeroStatRows, PrivateDamageIsADamageRowAndItsReachASpeedRow) {
    auto chaipa = Model(HeroType::Chaipa, 1, WeaponsOf(HeroType::Chaipa), Skills());
    chaipa->SetGsStatsConfig(Stats(HeroType::Chaipa, 3400, 4.1f, 9));
    const HeroStatRows rows(*chaipa);
    UIStatSummaryData summary;
    UIStatDetailData detail;
    rows.GetDamageData(summary, detail);
    // Fatal on purpose: the next line indexes row 3, which would be out of bounds in a shorter
    // list.
    ASSERT_EQ(detail.listUIStatData.size(), 4u);
    EXPECT_EQ(View(detail.listUIStatData[3]), (RowView{"", "Bull Charge", 500, 500}));
    EXPECT_EQ(View(summary.uiStatData), (RowView{"", "Damage", 140 + 60 + 24 + 500, 150 + 65 + 24 + 500}));
    rows.GetSpeedData(summary, detail);  // the charge's reach is a speed row too
    EXPECT_EQ(View(summary.uiStatData), (RowView{"", "Speed", 4.1f + 7.0f, 4.1f + 7.0f}));
}

TEST(HeroStatRows, WithoutWeaponRecordsTheDetailsAreEmpty) {
    LogCapture log;
    // Tom's weapon records under a Jenny model: none of them matches her, so there is nothing to
    // list.
    auto jenny = Model(HeroType::Jenny, 1, WeaponsOf(HeroType::Tom), Skills());
    jenny->SetGsStatsConfig(Stats(HeroType::Jenny, 2600, 4.5f, 8));
    const HeroStatRows rows(*jenny);
    UIStatSummaryData summary;
    UIStatDetailData detail;
    detail.listUIStatData.resize(2);  // rows left from another hero go
    rows.GetRangeData(summary, detail);
    EXPECT_TRUE(detail.listUIStatData.empty());
    // Range is a mean over the rows; dividing by a count of zero would give NaN, which this
    // comparison rejects.
    EXPECT_FLOAT_EQ(summary.uiStatData.StatValue, 0);
    rows.GetDamageData(summary, detail);
    EXPECT_TRUE(detail.listUIStatData.empty());
    EXPECT_EQ(View(summary.uiStatData), (RowView{"", "Damage", 0, 0}));
}

}  // namespace
}  // namespace kestrel::test
