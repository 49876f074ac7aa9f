/*
 * Reads the game's JSON tables from the content directory into one GameContent and refuses to
 * return it when a table is malformed or disagrees with another. Load parses the files, expands
 * the mastery text, runs the tables' OnInit and then calls Validate. Validate runs the tables' own
 * checks first and the cross-table ones after, stopping at the first problem with a ContentError.
 * The game rules lean on these checks, for example when they divide by the number of daily offers.
 */
#include "server/backend/GameContent.h"

#include "data/ContentLoader.h"

#include <fmt/format.h>

namespace kestrel::backend {

namespace {
bool IsHero(int h) {
    return h >= 1 && h <= GameContent::kHeroCount;
}

// Reward kinds from 4 up are boxes, and the kind less 3 must equal the box id in rewardValue. Kind
// 5 with value 2 passes if box 2 exists, while kind 5 with value 3 throws.
void CheckTrackBoxes(const std::vector<CheckPoint>& points, const BoxConfigs& boxes, const std::string& at) {
    // Entry 0 is skipped because claimable points start at entry 1, as in GameRules::UpdateTracks.
    for (std::size_t k = 1; k < points.size(); ++k) {
        int kind = points[k].RewardKind();
        if (kind >= 4 && (!boxes.GetBoxData(points[k].rewardValue) || kind - 3 != points[k].rewardValue))
            throw ContentError(
                fmt::format("{0}[{1}].rewardValue: no such box, or not the box of kind {2}", at, k, kind));
    }
}
}  // namespace

GameContent GameContent::Load(const std::filesystem::path& contentDir) {
    ContentLoader loader(contentDir);
    GameContent c;
    c.boxes = loader.Load<BoxConfigs>("boxes.json");
    c.leagues = loader.Load<LeagueConfigs>("leagues.json");
    c.mastery = loader.Load<MasteryConfigs>("mastery.json");
    try {
        // The mastery tracks come as text inside the JSON, so they get a second parse here. Its
        // JsonError is rethrown as a ContentError, with the file and field put in front.
        c.mastery.FillFromText(c.mastery.checkPointsTextAsset);
    } catch (const json::JsonError& e) {
        throw ContentError(std::string("mastery.json: checkPointsTextAsset.") + e.what());
    }
    c.shop = loader.Load<ShopConfigs>("shop.json");
    c.battleRewards = loader.Load<RewardBattleConfig>("rewards.json");
    c.battle = loader.Load<BattleRewardTable>("server/battle.json");
    c.boxContents = loader.Load<BoxContentTable>("server/box_contents.json");
    c.account = loader.Load<AccountTable>("server/account.json");
    c.upgrades = loader.Load<HeroUpgradeTable>("hero_upgrades.json");
    c.store = loader.Load<StoreCatalog>("server/store.json");
    c.statConfig = loader.Load<StatConfigTable>("server/statconfig.json");
    // These run before Validate, which already queries boxes and mastery through their lookup
    // methods.
    c.boxes.OnInit();
    c.mastery.OnInit();
    c.shop.OnInit();
    c.Validate();
    return c;
}

void GameContent::Validate() const {
    boxes.Validate("boxes.json");
    leagues.Validate("leagues.json");
    mastery.Validate("mastery.json");
    shop.Validate("shop.json", boxes);
    battleRewards.Validate("rewards.json");

    CheckTrackBoxes(leagues.checkPoints, boxes, "leagues.json: checkPoints");
    // A battle can be played with whichever hero is selected, so each hero type needs both a
    // mastery track and a battle reward entry.
    for (int h = 1; h <= kHeroCount; ++h) {
        const auto* points = mastery.GetCheckPoints(h);
        if (!points)
            throw ContentError(fmt::format("mastery.json: masteryCheckPoints: no track for hero {0}", h));
        CheckTrackBoxes(*points, boxes, fmt::format("mastery.json: hero {0} checkPoints", h));
        bool found = false;
        for (const auto& t : battleRewards.rewardConfigs) found = found || t.heroType == h;
        if (!found) throw ContentError(fmt::format("rewards.json: rewardConfigs: no entry for hero {0}", h));
    }

    for (std::size_t i = 0; i < battle.boxDrops.size(); ++i) {
        int total = 0;
        for (std::size_t k = 0; k < battle.boxDrops[i].chances.size(); ++k) {
            const auto& c = battle.boxDrops[i].chances[k];
            // Negative weights are refused one by one, since the total alone could hide them: 5
            // and -2 still sum to 3.
            if (c.weight < 0)
                throw ContentError(
                    fmt::format("server/battle.json: boxDrops[{0}].chances[{1}].weight: is negative", i, k));
            if (c.boxId != 0 && !boxes.GetBoxData(c.boxId))
                throw ContentError(
                    fmt::format("server/battle.json: boxDrops[{0}].chances[{1}].boxId: no such box", i, k));
            total += c.weight;
        }
        // DrawBoxDrop rolls from 1 to this total, so it must be at least 1.
        if (total <= 0)
            throw ContentError(fmt::format("server/battle.json: boxDrops[{0}].chances: weights sum to 0", i));
    }
    // Each box needs a contents rule, because OpenBoxContents hands out nothing for a box without
    // one.
    for (const BoxData& b : boxes.boxDataArray)
        if (!boxContents.Find(b.boxId))
            throw ContentError(fmt::format("server/box_contents.json: boxes: no entry for box {0}", b.boxId));
    for (std::size_t i = 0; i < boxContents.boxes.size(); ++i) {
        const auto& r = boxContents.boxes[i];
        // Equal bounds are allowed and give a fixed bonus, such as 5 and 5.
        if (r.newHeroChance < 0 || r.newHeroChance > 100 || r.gemBonusChance < 0 || r.gemBonusChance > 100 ||
            r.gemBonusMin < 0 || r.gemBonusMax < r.gemBonusMin)
            throw ContentError(
                fmt::format("server/box_contents.json: boxes[{0}]: chances must be 0..100 and 0 <= "
                            "gemBonusMin <= gemBonusMax",
                            i));
    }
    if (account.startCoin < 0 || account.startGem < 0 || !IsHero(account.startHero))
        throw ContentError("server/account.json: startCoin/startGem must be >= 0 and startHero a hero");
    if (account.tutorialBattle.boxId != 0 && !boxes.GetBoxData(account.tutorialBattle.boxId))
        throw ContentError("server/account.json: tutorialBattle.boxId: no such box");
    // GameRules::Refresh takes the day modulo the number of lists, so an empty table would divide
    // by zero. A single day's list may be empty.
    if (account.dailyOffers.empty()) throw ContentError("server/account.json: dailyOffers is empty");
    for (std::size_t d = 0; d < account.dailyOffers.size(); ++d)
        for (std::size_t k = 0; k < account.dailyOffers[d].size(); ++k)
            if (!boxes.GetBoxData(account.dailyOffers[d][k]))
                throw ContentError(
                    fmt::format("server/account.json: dailyOffers[{0}][{1}]: no such box", d, k));
    for (std::size_t i = 0; i < upgrades.heroUpradeDataByLevel.size(); ++i) {
        const auto& e = upgrades.heroUpradeDataByLevel[i];
        // An upgrade looks up the hero's current level plus 1, so a hero at level 1 reads the
        // entry for Level 2.
        if (e.Level < 2 || e.CoinRequired < 0 || e.HeroCardRequired < 0)
            throw ContentError(fmt::format(
                "hero_upgrades.json: heroUpradeDataByLevel[{0}]: needs Level >= 2 and prices >= 0", i));
    }
    // A product is accepted only when some gem pack in the shop has the same iapProductId.
    for (std::size_t i = 0; i < store.products.size(); ++i) {
        bool pack = false;
        for (const auto& g : shop.data.gemPacks)
            pack = pack || g.iapProductId == store.products[i].iapProductId;
        if (!pack || store.products[i].productId.empty() || store.products[i].shortCode.empty())
            throw ContentError(
                fmt::format("server/store.json: products[{0}]: needs ids and a gem pack in shop.json", i));
    }
    if (!statConfig.config.is_object())
        throw ContentError("server/statconfig.json: config: must be an object");
    struct Member {
        const char* name;
        bool array;
    };
    // These members are optional: a missing one passes, and only one of the wrong JSON type is
    // refused.
    for (Member m : {Member{"AllCommonSkills", true}, Member{"HeroesStats", true}, Member{"aiConfigs", true},
                     Member{"PrivateSkills", false}, Member{"HeroesBotConfig", false}}) {
        auto it = statConfig.config.find(m.name);
        if (it != statConfig.config.end() && (m.array ? !it->is_array() : !it->is_object()))
            throw ContentError(fmt::format("server/statconfig.json: config.{0}: must be an {1}", m.name,
                                           m.array ? "array" : "object"));
    }
    if (auto it = statConfig.config.find("botNameArray"); it != statConfig.config.end() && !it->is_string())
        throw ContentError("server/statconfig.json: config.botNameArray: must be a string");
}

}  // namespace kestrel::backend
