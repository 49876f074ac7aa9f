/*
 * Applies one game event to an account and builds the reply. Handle brings the clock-driven fields
 * up to date, sorts the key into player or developer events, and passes it to one handler that
 * edits the AccountState in place. Handlers finish their checks before they take a price or grant
 * a reward, so a refusal costs the player nothing. Unreadable attributes give an error outcome,
 * while a move the rules turn down gives a normal reply with its own statusCode. Boxes earned on
 * tracks or bought as crates wait in pendingBoxes until OpenBox takes them out.
 */
#include "server/backend/GameRules.h"

#include "data/GSBattleEnd.h"
#include "data/ResponseAddHeroCard.h"
#include "data/ResponseBuyBox.h"
#include "data/ResponseBuyCoinPack.h"
#include "data/ResponseBuyDaily.h"
#include "data/ResponseCountdownBox.h"
#include "data/ResponseGetPlayerData.h"
#include "data/ResponseGetRewardOfLeagues.h"
#include "data/ResponseGetRewardOfMastery.h"
#include "data/ResponseOpenBox.h"
#include "data/ResponseSelectHero.h"
#include "data/ResponseUpgradeHero.h"
#include "server/backend/StatusCode.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace kestrel::backend {

namespace {
constexpr int kMaxRank = 255;  // 15 players and their bots; a rank is one byte on the wire
constexpr int kDevGems = 1000;
constexpr int kDevMaxAmount = 1'000'000;

// The result is empty when the attribute is missing or is not an integer, such as 2.5 or the text
// "2".
std::optional<int> IntAttribute(const nlohmann::json& a, const char* name) {
    auto it = a.find(name);
    if (it == a.end() || !it->is_number_integer()) return std::nullopt;
    // Read as 64 bits first, so that 3000000000 is turned down instead of being changed by the
    // cast to int.
    std::int64_t v = it->get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

EventOutcome BadAttribute(const char* name, const char* what) {
    return EventOutcome::Error(400, "BAD_ATTRIBUTE", fmt::format("attribute \"{0}\" {1}", name, what));
}

// Adds without passing the int32 limits.
void AddClamped(std::int32_t& field, std::int64_t delta) {
    // The sum is made in 64 bits and so cannot overflow. The lower bound is 0, not the int32
    // minimum: 5 with a delta of -8 ends at 0.
    std::int64_t v = static_cast<std::int64_t>(field) + delta;
    field =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

bool IsHero(int h) {
    return h >= 1 && h <= GameContent::kHeroCount;
}

EventOutcome Respond(const nlohmann::json& response) {
    EventOutcome o;
    o.scriptData["response"] = response;
    return o;
}

// Also serves as a bare acknowledgement when passed StatusCode::Ok, as ZAWE and HIGH_TROPHIES do.
EventOutcome Refuse(int statusCode) {
    return Respond(nlohmann::json{{"statusCode", statusCode}});
}

// A key added here also needs a branch in Handle, or it falls through to the plain Ok reply at the
// end.
const std::set<std::string>& PlayerEvents() {
    static const std::set<std::string> keys = {"REGISTER",
                                               "STATCONFIG",
                                               "ENDGAME",
                                               "SET_HERO_SELECTED",
                                               "UPGRADE_HERO",
                                               "COUNTDOWN_BOX_OPEN",
                                               "OPEN_BOX",
                                               "GET_REWARD_OF_LEAGUES",
                                               "GET_REWARD_LEAGUE_OF_HERO",
                                               "GET_DAILY_REWARD",
                                               "BUY_COIN_PACK",
                                               "BUY_CRATE",
                                               "HIGH_TROPHIES",
                                               "ZAWE"};
    return keys;
}

const std::set<std::string>& DeveloperEvents() {
    static const std::set<std::string> keys = {
        "ADD_GOLD", "AAA", "ADD_TROPHIES", "ADD_HERO_CARD", "GET_PLAYER_DATA", "DELETE_PLAYER"};
    return keys;
}
}  // namespace

GameRules::GameRules(const GameContent& content, RandomSource& random, Options options)
    : content_(content), random_(random), options_(options) {}

// Developer keys count as known even when developer requests are off, so Handle can answer those
// with 403 and not as unknown.
bool GameRules::IsKnownEvent(const std::string& eventKey) {
    return PlayerEvents().count(eventKey) > 0 || DeveloperEvents().count(eventKey) > 0;
}

// The account stays unregistered, with IsInitiateAccount at 0, until REGISTER sets it to 1 and
// fills in the starting coins, gems and hero.
AccountState GameRules::NewAccount(const std::string& displayName, std::int64_t now) const {
    AccountState acc;
    acc.user.IsInitiateAccount = 0;
    acc.user.displayName = displayName;
    acc.user.heroSelectedId = static_cast<std::uint8_t>(content_.account.startHero);
    acc.user.league = 1;
    // Slots are added in index order, because handlers reach slot i as acc.boxes[i].
    for (int i = 0; i < BoxConfigs::kSlotCount; ++i) acc.boxes.push_back(GSBoxData{0, i, 0, false});
    Refresh(acc, now);
    return acc;
}

void GameRules::Refresh(AccountState& acc, std::int64_t now) const {
    // Counts whole UTC days since the Unix epoch, so offers change at midnight UTC: 172799 is day
    // 1 and 172800 is day 2.
    int day = static_cast<int>(now / 86400);
    // On the same day the list is left alone, which keeps the zeros that mark taken offers. A new
    // day replaces the whole list.
    if (acc.daily.day != day) {
        const auto& offers = content_.account.dailyOffers;
        acc.daily.day = day;
        // The lists repeat in turn: with 3 lists, day 20000 uses list 2. Validate guarantees that
        // there is at least one.
        acc.daily.rewards = offers[static_cast<std::size_t>(day) % offers.size()];
    }
    acc.user.serverTime = now;
}

EventOutcome GameRules::Handle(const std::string& key, const nlohmann::json& a, AccountState& acc,
                               const std::string& userId, std::int64_t now) {
    // Must come before the dispatch: DailyReward searches today's offers, and ADD_TROPHIES takes
    // its time from serverTime.
    Refresh(acc, now);
    if (DeveloperEvents().count(key)) {
        if (!options_.devRequests)
            return EventOutcome::Error(403, "DEV_DISABLED",
                                       "developer requests are turned off on this server");
        return Developer(key, a, acc, userId);
    }
    if (!PlayerEvents().count(key)) return EventOutcome::Error(400, "UNKNOWN_EVENT", "unknown eventKey");
    // REGISTER and STATCONFIG are answered ahead of the account check, since both must work before
    // a game account exists.
    if (key == "REGISTER") return Register(a, acc, now);
    if (key == "STATCONFIG") return StatConfig();
    if (acc.user.IsInitiateAccount != 1)
        return EventOutcome::Error(403, "ACCOUNT_NOT_CREATED",
                                   "the game account does not exist yet (send REGISTER)");
    if (key == "ENDGAME") return EndGame(a, acc, now);
    if (key == "SET_HERO_SELECTED") return SelectHero(a, acc);
    if (key == "UPGRADE_HERO") return UpgradeHero(a, acc);
    if (key == "COUNTDOWN_BOX_OPEN") return CountdownBox(a, acc, now);
    if (key == "OPEN_BOX") return OpenBox(a, acc, now);
    if (key == "GET_REWARD_OF_LEAGUES") return LeagueReward(a, acc);
    if (key == "GET_REWARD_LEAGUE_OF_HERO") return MasteryReward(a, acc);
    if (key == "GET_DAILY_REWARD") return DailyReward(a, acc, now);
    if (key == "BUY_COIN_PACK") return BuyCoinPack(a, acc);
    if (key == "BUY_CRATE") return BuyCrate(a, acc);
    if (key == "ZAWE") return UpdateCountry(a, acc);
    // HIGH_TROPHIES: the board reads the account's own trophies; the figure sent is not trusted.
    return Refuse(StatusCode::Ok);
}

EventOutcome GameRules::Register(const nlohmann::json& a, AccountState& acc, std::int64_t now) {
    auto heroId = IntAttribute(a, "heroId");
    if (!heroId || !IsHero(*heroId)) return BadAttribute("heroId", "must be a hero type 1..8");
    if (acc.user.IsInitiateAccount == 1) {
        EventOutcome o = EventOutcome::Error(409, "ACCOUNT_EXISTS", "the game account already exists");
        o.error["ErrorCode"] = 101;
        return o;
    }
    const auto& tb = content_.account.tutorialBattle;
    acc.user.IsInitiateAccount = 1;
    acc.user.heroSelectedId = static_cast<std::uint8_t>(*heroId);
    // Balances are assigned before the tutorial reward is added, otherwise the reward would be
    // overwritten. A start of 100 coins with a tutorial reward of 50 leaves 150.
    acc.user.coin = content_.account.startCoin;
    acc.user.gem = content_.account.startGem;
    // The hero must be in the list before AddTrophies, which credits the hero found there and
    // opens its mastery points.
    acc.heroes = {GsHeroData{*heroId, 1, 0, 0}};
    AddClamped(acc.user.coin, tb.coin);
    int before = acc.user.trophies;
    AddTrophies(acc, *heroId, tb.trophies, now);

    GSBattleEnd end;
    end.isEmpty = false;
    end.coin = tb.coin;
    end.trophies = acc.user.trophies - before;
    end.star = tb.star;
    if (tb.boxId != 0) {
        // The tutorial's box arrives ready to open.
        const BoxData* box = content_.boxes.GetBoxData(tb.boxId);
        // The start is set back by the full opening time, rounded up to a whole second. With
        // timeToOpen 2.51, that is 150.6 seconds, so the start lies 151 seconds before now.
        int started = static_cast<int>(now - static_cast<std::int64_t>(std::ceil(box->timeToOpen * 60.0)));
        // A countdown of 0 means not started, so the start time is kept at 1 or above.
        acc.boxes[0] = GSBoxData{tb.boxId, 0, std::max(started, 1), false};
        end.boxDetail = acc.boxes[0];
    }
    end.leaguesData = acc.leagues;
    end.heroesLeague = acc.MasteryOf(*heroId).checkPoints;
    EventOutcome o;
    o.scriptData["response"] = end;
    return o;
}

EventOutcome GameRules::StatConfig() const {
    EventOutcome o;
    o.scriptData["response"] = content_.statConfig.config;
    o.scriptData["version"] = content_.statConfig.version;
    return o;
}

// Adds the delta, which may be negative, to the account total and to the hero's own count, each
// stopping at 0 separately. For a hero the account does not own, only the total moves.
void GameRules::AddTrophies(AccountState& acc, int heroId, int delta, std::int64_t now) const {
    int before = acc.user.trophies;
    AddClamped(acc.user.trophies, delta);
    if (GsHeroData* hero = acc.FindHero(heroId)) AddClamped(hero->trophies, delta);
    // The time moves only when the total really changed, so a loss at 0 trophies leaves it as it
    // was.
    if (acc.user.trophies != before) acc.trophiesChangedAt = now;
    UpdateTracks(acc);
}

// Opens the league and mastery points that the current trophies reach. It only ever adds points,
// so one already opened can still be claimed after trophies are lost, while checkPointIndex and
// league follow the current total down.
void GameRules::UpdateTracks(AccountState& acc) const {
    const auto& points = content_.leagues.checkPoints;
    int reached = 0;
    for (std::size_t k = 1; k < points.size(); ++k) {
        // With requirements 0, 10 and 30 and a total of 25, entry 1 is reached and opens point 0,
        // while entry 2 is passed over. A point's id is its entry number less 1.
        if (points[k].trophiesRequire > acc.user.trophies) continue;
        reached = static_cast<int>(k);
        if (!acc.FindLeaguePoint(static_cast<int>(k) - 1))
            acc.leagues.push_back(GSCheckPointData{static_cast<int>(k) - 1, 0});
    }
    acc.user.checkPointIndex = reached;
    acc.user.league = content_.leagues.LeagueForTrophies(acc.user.trophies);
    for (const GsHeroData& hero : acc.heroes) {
        const auto* track = content_.mastery.GetCheckPoints(hero.index);
        if (!track) continue;
        GSMasteryCheckPointData& m = acc.MasteryOf(hero.index);
        for (std::size_t k = 1; k < track->size(); ++k) {
            if ((*track)[k].trophiesRequire > hero.trophies) continue;
            int id = static_cast<int>(k) - 1;
            // A known point is not added again, since a second, unclaimed copy would let its
            // reward be claimed twice.
            bool known = std::any_of(m.checkPoints.begin(), m.checkPoints.end(),
                                     [&](const GSCheckPointData& p) { return p.pointId == id; });
            if (!known) m.checkPoints.push_back(GSCheckPointData{id, 0});
        }
    }
}

// Picks a box by weight, with 0 for no box. Each weight is taken off the roll until it falls to 0
// or below: with weights 70, 20 and 10, a roll of 85 drops to 15, then to -5, and picks the second
// entry. A weight of 0 is never picked, as the roll is still positive there.
int GameRules::DrawBoxDrop(int rank) {
    const auto* drop = content_.battle.DropForRank(rank);
    if (!drop) return 0;
    int total = 0;
    for (const auto& c : drop->chances) total += c.weight;
    int roll = random_.Range(1, total);
    for (const auto& c : drop->chances) {
        roll -= c.weight;
        if (roll <= 0) return c.boxId;
    }
    return 0;
}

EventOutcome GameRules::EndGame(const nlohmann::json& a, AccountState& acc, std::int64_t now) {
    auto rank = IntAttribute(a, "rank");
    if (!rank || *rank < 1 || *rank > kMaxRank) return BadAttribute("rank", "must be a rank 1..255");
    // The hero is the one selected on the account, not one named by the request.
    int heroId = acc.user.heroSelectedId;
    auto reward = content_.battleRewards.GetRewardForHero(heroId, *rank);
    int coins = content_.battle.CoinsForRank(*rank);

    GSBattleEnd end;
    end.isEmpty = false;
    int before = acc.user.trophies;
    AddTrophies(acc, heroId, reward.trophies, now);
    // The reply carries the real change, not the table's figure: at 3 trophies, a loss of 5 is
    // reported as -3.
    end.trophies = acc.user.trophies - before;
    int coinsBefore = acc.user.coin;
    AddClamped(acc.user.coin, coins);
    end.coin = acc.user.coin - coinsBefore;
    end.star = reward.star;
    // The box goes into the first empty slot. If all are full it is lost, and boxDetail keeps its
    // default.
    if (int boxId = DrawBoxDrop(*rank); boxId != 0) {
        for (GSBoxData& slot : acc.boxes) {
            if (slot.boxId != 0) continue;
            slot.boxId = boxId;
            slot.countdown = 0;
            end.boxDetail = slot;
            break;
        }
    }
    // Copied after AddTrophies, so that points opened by this battle are in the reply.
    end.leaguesData = acc.leagues;
    end.heroesLeague = acc.MasteryOf(heroId).checkPoints;
    EventOutcome o;
    // The battle result travels under "data", where the other handlers use "response".
    o.scriptData["data"] = end;
    return o;
}

EventOutcome GameRules::SelectHero(const nlohmann::json& a, AccountState& acc) {
    auto heroId = IntAttribute(a, "heroId");
    if (!heroId) return BadAttribute("heroId", "must be an integer");
    // Ownership also protects the cast below, since heroes are only added with types 1..8, which
    // fit in a byte.
    if (!acc.FindHero(*heroId)) return Refuse(StatusCode::NotAllowed);
    acc.user.heroSelectedId = static_cast<std::uint8_t>(*heroId);
    return Respond(ResponseSelectHero{StatusCode::Ok});
}

EventOutcome GameRules::UpgradeHero(const nlohmann::json& a, AccountState& acc) {
    auto heroId = IntAttribute(a, "heroId");
    if (!heroId) return BadAttribute("heroId", "must be an integer");
    GsHeroData* hero = acc.FindHero(*heroId);
    if (!hero) return Refuse(StatusCode::NotAllowed);
    // Prices are stored under the level being reached: a hero at level 3 pays the entry for level
    // 4. No such entry means the hero is at the top level.
    const auto* price = content_.upgrades.Find(hero->heroLevel + 1);
    if (!price) return Refuse(StatusCode::MaxLevel);
    // Coins and cards are both checked before either is taken, so a shortage of one does not use
    // up the other.
    if (acc.user.coin < price->CoinRequired || hero->heroCard < price->HeroCardRequired)
        return Refuse(StatusCode::NotEnough);
    acc.user.coin -= price->CoinRequired;
    hero->heroCard -= price->HeroCardRequired;
    hero->heroLevel += 1;
    return Respond(ResponseUpgradeHero{StatusCode::Ok, acc.user, *hero});
}

// Starts the countdown of a box in a slot by storing the start time. How much is left is worked
// out later from that time and the box's opening time.
EventOutcome GameRules::CountdownBox(const nlohmann::json& a, AccountState& acc, std::int64_t now) {
    auto boxId = IntAttribute(a, "boxId");
    auto index = IntAttribute(a, "index");
    if (!boxId) return BadAttribute("boxId", "must be an integer");
    if (!index) return BadAttribute("index", "must be an integer");
    if (*index < 0 || *index >= BoxConfigs::kSlotCount) return Refuse(StatusCode::BadRequest);
    GSBoxData& slot = acc.boxes[*index];
    // The box named must be the one in the slot. The test for 0 is needed because a request for
    // box 0 would match an empty slot.
    if (slot.boxId == 0 || slot.boxId != *boxId) return Refuse(StatusCode::NotAllowed);
    if (slot.countdown != 0) return Refuse(StatusCode::Busy);
    for (const GSBoxData& other : acc.boxes) {
        if (other.boxId == 0 || other.countdown == 0) continue;
        const BoxData* kind = content_.boxes.GetBoxData(other.boxId);
        // A box whose time is up no longer blocks, so another can start while it waits to be
        // opened.
        if (kind && !kind->IsReady(other.countdown, now))
            return Refuse(StatusCode::Busy);  // one countdown at a time
    }
    slot.countdown = static_cast<std::int32_t>(now);
    return Respond(ResponseCountdownBox{StatusCode::Ok, slot.countdown});
}

// Draws a box's contents and adds them to the account, in the order coins, cards, new hero, gems.
// The caller must already have taken the box or offer away, as nothing here checks the right to
// open it.
GSOpenBox GameRules::OpenBoxContents(int boxId, AccountState& acc) {
    GSOpenBox result;
    result.boxId = boxId;
    const BoxData* box = content_.boxes.GetBoxData(boxId);
    const BoxContentTable::Rule* rule = content_.boxContents.Find(boxId);
    if (!box || !rule) return result;
    if (const BoxCoin* coins = box->CoinsForLeague(acc.user.league)) {
        result.coinReceived = random_.Range(coins->minCoin, coins->maxCoin);
        AddClamped(acc.user.coin, result.coinReceived);
    }
    if (box->heroCardAmount > 0 && !acc.heroes.empty()) {
        // Cards go to a hero owned before this box, because a new hero is drawn only afterwards.
        // The reference ends with this block, before push_back can move the heroes in memory.
        GsHeroData& hero =
            acc.heroes[static_cast<std::size_t>(random_.Range(0, static_cast<int>(acc.heroes.size()) - 1))];
        result.heroIdReceivedCard = hero.index;
        result.cardNumReceived = box->heroCardAmount;
        AddClamped(hero.heroCard, box->heroCardAmount);
    }
    std::vector<int> missing;
    for (int h = 1; h <= GameContent::kHeroCount; ++h)
        if (!acc.FindHero(h)) missing.push_back(h);
    // With a chance of 30, rolls 1..30 win and 0 never does. An account that owns all heroes skips
    // the roll.
    if (!missing.empty() && random_.Range(1, 100) <= rule->newHeroChance) {
        int h = missing[static_cast<std::size_t>(random_.Range(0, static_cast<int>(missing.size()) - 1))];
        acc.heroes.push_back(GsHeroData{h, 1, 0, 0});
        result.heroIdNew = h;
        // Opens any mastery points that the new hero's trophies already reach.
        UpdateTracks(acc);
    }
    if (rule->gemBonusChance > 0 && random_.Range(1, 100) <= rule->gemBonusChance) {
        result.gemBonus = random_.Range(rule->gemBonusMin, rule->gemBonusMax);
        AddClamped(acc.user.gem, result.gemBonus);
    }
    return result;
}

// Opens a box from a slot or from pendingBoxes, told apart by the id. An id over 100 means a slot,
// so 102 is box 2 in slot index, while plain 2 is a pending box 2. Both index and byGem must be
// valid for a pending box too, although they play no part there.
EventOutcome GameRules::OpenBox(const nlohmann::json& a, AccountState& acc, std::int64_t now) {
    auto boxID = IntAttribute(a, "boxID");
    auto index = IntAttribute(a, "index");
    auto byGem = IntAttribute(a, "byGem");
    if (!boxID) return BadAttribute("boxID", "must be an integer");
    if (!index) return BadAttribute("index", "must be an integer");
    if (!byGem || (*byGem != 0 && *byGem != 1)) return BadAttribute("byGem", "must be 0 or 1");
    int kind = *boxID > 100 ? *boxID - 100 : *boxID;
    const BoxData* box = content_.boxes.GetBoxData(kind);
    if (!box) return Refuse(StatusCode::BadRequest);
    if (*boxID > 100) {
        // From a slot: free once ready, else for the gem price of the remaining time.
        if (*index < 0 || *index >= BoxConfigs::kSlotCount) return Refuse(StatusCode::BadRequest);
        GSBoxData& slot = acc.boxes[*index];
        if (slot.boxId != kind) return Refuse(StatusCode::NotAllowed);
        // Gems are charged only while time remains, so byGem 1 on a ready box costs nothing.
        if (!box->IsReady(slot.countdown, now)) {
            if (*byGem != 1) return Refuse(StatusCode::NotAllowed);
            int price = box->GetOpenGem(slot.countdown, now);
            if (acc.user.gem < price) return Refuse(StatusCode::NotEnough);
            acc.user.gem -= price;
        }
        slot.boxId = 0;
        slot.countdown = 0;
    } else {
        // A bought or won box: only one the account is owed.
        auto it = std::find(acc.pendingBoxes.begin(), acc.pendingBoxes.end(), kind);
        if (it == acc.pendingBoxes.end()) return Refuse(StatusCode::NotAllowed);
        // Removes a single entry, so an account owed two boxes of the same kind keeps the other.
        acc.pendingBoxes.erase(it);
    }
    GSOpenBox contents = OpenBoxContents(kind, acc);
    return Respond(ResponseOpenBox{StatusCode::Ok, contents, acc.user});
}

// Must pass before GrantTrackReward, which ignores kinds it does not know and would leave the
// claim without a reward. Kind 6 needs value 3 and an existing box 3.
bool GameRules::CanGrantTrackReward(const CheckPoint& point) const {
    const int kind = point.RewardKind();
    if (kind >= 1 && kind <= 3) return true;
    // A box: the one the kind names, which must be the one the reward opens.
    return kind >= 4 && kind <= 9 && kind - 3 == point.rewardValue &&
           content_.boxes.GetBoxData(point.rewardValue);
}

// Kind 1 pays coins, 2 gems and 3 hero cards, while 4 to 9 queue a box. The reply's heroId stays 0
// except for cards.
GSProgressionRewardData GameRules::GrantTrackReward(const CheckPoint& point, int heroForCards,
                                                    AccountState& acc) const {
    GSProgressionRewardData r{point.rewardTypeId, point.rewardValue, 0};
    int kind = point.RewardKind();
    if (kind == 1) {
        AddClamped(acc.user.coin, point.rewardValue);
    } else if (kind == 2) {
        AddClamped(acc.user.gem, point.rewardValue);
    } else if (kind == 3) {
        r.heroId = heroForCards;
        if (GsHeroData* hero = acc.FindHero(heroForCards)) AddClamped(hero->heroCard, point.rewardValue);
    } else if (kind >= 4 && kind <= 9) {
        acc.pendingBoxes.push_back(point.rewardValue);  // opened with OPEN_BOX and the plain box id
    }
    return r;
}

EventOutcome GameRules::LeagueReward(const nlohmann::json& a, AccountState& acc) {
    auto pointId = IntAttribute(a, "pointId");
    if (!pointId) return BadAttribute("pointId", "must be an integer");
    CheckPoint point;
    // A pointId is one less than its track entry, so point 0 reads entry 1.
    if (!content_.leagues.TryGetCheckPoint(*pointId + 1, point)) return Refuse(StatusCode::BadRequest);
    GSCheckPointData* state = acc.FindLeaguePoint(*pointId);
    // A point is listed only once its trophies were reached, so a missing one is not yet earned.
    if (!state || state->isClamped == 1) return Refuse(StatusCode::NotAllowed);
    // The reward is granted first and the point marked claimed only with it, in the same request:
    // a reward that cannot be granted leaves the point to claim.
    if (!CanGrantTrackReward(point)) return Refuse(StatusCode::BadRequest);
    auto reward = GrantTrackReward(point, acc.user.heroSelectedId, acc);
    // The pointer is still good here, because the grant changes balances, cards and pendingBoxes
    // but not acc.leagues.
    state->isClamped = 1;
    return Respond(ResponseGetRewardOfLeagues{StatusCode::Ok, reward});
}

// Works like LeagueReward on the track of one owned hero, which need not be the selected one. Card
// rewards go to that hero.
EventOutcome GameRules::MasteryReward(const nlohmann::json& a, AccountState& acc) {
    auto pointId = IntAttribute(a, "pointId");
    auto heroId = IntAttribute(a, "heroId");
    if (!pointId) return BadAttribute("pointId", "must be an integer");
    if (!heroId) return BadAttribute("heroId", "must be an integer");
    CheckPoint point;
    if (!content_.mastery.TryGetCheckPoint(*heroId, *pointId + 1, point))
        return Refuse(StatusCode::BadRequest);
    if (!acc.FindHero(*heroId)) return Refuse(StatusCode::NotAllowed);
    GSMasteryCheckPointData& track = acc.MasteryOf(*heroId);
    auto it = std::find_if(track.checkPoints.begin(), track.checkPoints.end(),
                           [&](const GSCheckPointData& p) { return p.pointId == *pointId; });
    if (it == track.checkPoints.end() || it->isClamped == 1) return Refuse(StatusCode::NotAllowed);
    if (!CanGrantTrackReward(point)) return Refuse(StatusCode::BadRequest);
    auto reward = GrantTrackReward(point, *heroId, acc);
    it->isClamped = 1;
    return Respond(ResponseGetRewardOfMastery{StatusCode::Ok, reward});
}

EventOutcome GameRules::DailyReward(const nlohmann::json& a, AccountState& acc, std::int64_t) {
    auto boxID = IntAttribute(a, "boxID");
    if (!boxID) return BadAttribute("boxID", "must be an integer");
    auto it = std::find(acc.daily.rewards.begin(), acc.daily.rewards.end(), *boxID);
    // Taken offers are stored as 0, so a request for box 0 could match one and has to be refused
    // by itself.
    if (*boxID == 0 || it == acc.daily.rewards.end()) return Refuse(StatusCode::NotAllowed);
    *it = 0;  // taken until the next day's offers
    // A daily box is opened at once and charges nothing, unlike a crate, which is queued.
    GSOpenBox contents = OpenBoxContents(*boxID, acc);
    return Respond(ResponseBuyDaily{StatusCode::Ok, acc.user, contents});
}

EventOutcome GameRules::BuyCoinPack(const nlohmann::json& a, AccountState& acc) {
    auto packId = IntAttribute(a, "packId");
    if (!packId) return BadAttribute("packId", "must be an integer");
    auto it = content_.shop.dicShopCoinItemData.find(*packId);
    if (it == content_.shop.dicShopCoinItemData.end()) return Refuse(StatusCode::BadRequest);
    // The check keeps the plain subtraction below from taking gems under 0.
    if (acc.user.gem < it->second.gem) return Refuse(StatusCode::NotEnough);
    acc.user.gem -= it->second.gem;
    AddClamped(acc.user.coin, it->second.coin);
    return Respond(ResponseBuyCoinPack{StatusCode::Ok, acc.user});
}

EventOutcome GameRules::BuyCrate(const nlohmann::json& a, AccountState& acc) {
    auto crateId = IntAttribute(a, "crateId");
    if (!crateId) return BadAttribute("crateId", "must be an integer");
    auto it = content_.shop.dicShopBoxItemData.find(*crateId);
    if (it == content_.shop.dicShopBoxItemData.end()) return Refuse(StatusCode::BadRequest);
    if (acc.user.gem < it->second.gem) return Refuse(StatusCode::NotEnough);
    acc.user.gem -= it->second.gem;
    // The crate id doubles as the box id, which the player later sends to OPEN_BOX as it is.
    acc.pendingBoxes.push_back(*crateId);
    return Respond(ResponseBuyBox{StatusCode::Ok, acc.user});
}

EventOutcome GameRules::UpdateCountry(const nlohmann::json& a, AccountState& acc) {
    auto it = a.find("country");
    if (it == a.end() || !it->is_string()) return BadAttribute("country", "must be a text");
    std::string country = it->get<std::string>();
    // Exactly two capital ASCII letters pass, so "vn" and "VNM" are both refused.
    bool code = country.size() == 2 &&
                std::all_of(country.begin(), country.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!code) return BadAttribute("country", "must be a two-letter country code (\"VN\")");
    acc.user.country = country;
    return Refuse(StatusCode::Ok);
}

EventOutcome GameRules::Developer(const std::string& key, const nlohmann::json& a, AccountState& acc,
                                  const std::string& userId) {
    // Negative amounts are refused, so these events can add to an account but not take from it.
    auto amount = [&](const char* name) -> std::optional<int> {
        auto v = IntAttribute(a, name);
        if (!v || *v < 0 || *v > kDevMaxAmount) return std::nullopt;
        return v;
    };
    // Reading and deleting come before the registration check, so they also work on an account
    // that has not sent REGISTER.
    if (key == "GET_PLAYER_DATA") {
        ResponseGetPlayerData d{acc.user, acc.heroes, acc.leagues, acc.mastery, acc.boxes};
        return Respond(d);
    }
    if (key == "DELETE_PLAYER") {
        auto it = a.find("userId");
        // An account may delete only itself.
        if (it == a.end() || !it->is_string() || it->get<std::string>() != userId)
            return EventOutcome::Error(403, "NOT_YOUR_ACCOUNT", "only the signed-in account can be deleted");
        EventOutcome o = Respond(nlohmann::json::object());
        // Only flags the outcome; the account state itself is left as it is here.
        o.deleteAccount = true;
        return o;
    }
    if (acc.user.IsInitiateAccount != 1)
        return EventOutcome::Error(403, "ACCOUNT_NOT_CREATED",
                                   "the game account does not exist yet (send REGISTER)");
    if (key == "ADD_GOLD") {
        auto coin = amount("coin");
        if (!coin) return BadAttribute("coin", "must be 0..1000000");
        AddClamped(acc.user.coin, *coin);
    } else if (key == "AAA") {
        AddClamped(acc.user.gem, kDevGems);
    } else if (key == "ADD_TROPHIES") {
        auto value = amount("value");
        if (!value) return BadAttribute("value", "must be 0..1000000");
        // Refresh has just set serverTime to the current time, so it stands in for the now that
        // this method is not given.
        AddTrophies(acc, acc.user.heroSelectedId, *value, acc.user.serverTime);
    } else if (key == "ADD_HERO_CARD") {
        auto heroId = IntAttribute(a, "heroId");
        auto cards = amount("cardNum");
        if (!heroId || !acc.FindHero(*heroId)) return BadAttribute("heroId", "must be an owned hero");
        if (!cards) return BadAttribute("cardNum", "must be 0..1000000");
        GsHeroData* hero = acc.FindHero(*heroId);
        AddClamped(hero->heroCard, *cards);
        // Replies with the changed hero, where the other grants end in an empty object.
        return Respond(ResponseAddHeroCard{*hero});
    }
    return Respond(nlohmann::json::object());
}

}  // namespace kestrel::backend
