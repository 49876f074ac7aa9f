/*
 * Lays out the home screen and keeps it in step with the account mirror. Build creates the widgets
 * and their click handlers, OnInitiate fills the boxes and the league strip and connects the
 * events, and OnShow reads the name and the selected hero again at each showing. Hero choices
 * travel in a loop: heroChanged carries one to HeroSelection, and `reverted` brings the accepted
 * hero back after a refusal. OnShowBattle comes later, with a battle's box for one slot.
 */
#include "lobby/home/ScreenHome.h"

#include "data/BoxConfigs.h"
#include "data/LeagueConfigs.h"
#include "gameserver/GSLeaderboardMgrAPI.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/DialogManager.h"
#include "platform/ui/UIKit.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/HeroSelection.h"
#include "lobby/home/LobbyActions.h"
#include "lobby/home/LobbyLinks.h"
#include "lobby/home/UIBoxItem.h"
#include "lobby/home/UIHeroSelected.h"
#include "lobby/home/UILeagueItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/visual/Camera.h"

#include <fmt/format.h>

#include <algorithm>

namespace kestrel {

namespace {
constexpr Color kPanel{0.06f, 0.08f, 0.14f, 0.78f};
constexpr Color kNav{0.2f, 0.28f, 0.48f, 1};
constexpr Color kBattle{0.95f, 0.62f, 0.12f, 1};

// The handler holds a Ref and a member function, so a click that arrives after the screen is
// destroyed calls nothing.
void Bind(Button& button, ScreenHome& screen, void (ScreenHome::*op)()) {
    button.onClick.Add([self = Ref<ScreenHome>(&screen), op] {
        if (ScreenHome* s = self.get()) (s->*op)();
    });
}
}  // namespace

ScreenHome& ScreenHome::Build(RectTransform& container, const BattleButtonFactory& battleButton) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "ScreenHome");

    Text& name = AddText(Child(root, "UserName", {0, 1}, {24, -96}, {420, 44}), "", 34);
    name.alignment = Text::Alignment::MiddleLeft;

    // League: number, trophies and the strip of the league's check points.
    RectTransform& league = Child(root, "League", {0.5f, 1}, {0, -92}, {760, 96});
    // The whole league panel is a button and leads to the same screen as "Leagues" in the
    // navigation.
    Button& leagueButton = AddButton(league, "", kPanel);
    RectTransform& badge = Child(league, "Badge", {0, 0.5f}, {10, 0}, {76, 76});
    AddImage(badge, Color{0.55f, 0.35f, 0.85f, 1}, "lobby/league", false);
    AddText(Child(badge, "Caption", {0.5f, 1}, {0, -4}, {76, 20}), "LEAGUE", 14);
    Text& leagueNumber = AddText(Child(badge, "Number", {0.5f, 0}, {0, 6}, {76, 44}), "1", 36);
    RectTransform& trophies = Child(league, "Trophies", {1, 1}, {-12, -6}, {200, 36});
    AddImage(Child(trophies, "Icon", {0, 0.5f}, {0, 0}, {30, 30}), Color{1, 0.78f, 0.2f, 1}, "lobby/trophy",
             false);
    Text& trophyCount =
        AddText(Child(trophies, "Text", {0, 0.5f}, {38, 0}, {160, 36}), "0", 28, Color{1, 0.85f, 0.3f, 1});
    trophyCount.alignment = Text::Alignment::MiddleLeft;
    RectTransform& strip = Child(league, "Strip", {0, 0}, {100, 14}, {kStripWidth, kStripItemHeight + 10});

    // The hero in the middle: arrows and its name; the model itself is in the scene.
    RectTransform& hero = Child(root, "Hero", {0.5f, 0.5f}, {0, 0}, {520, 300});
    Button& prev = AddButton(Child(hero, "BtnPrev", {0, 0.5f}, {0, 0}, {70, 90}), "<", kNav, 44);
    Button& next = AddButton(Child(hero, "BtnNext", {1, 0.5f}, {0, 0}, {70, 90}), ">", kNav, 44);
    Text& heroName = AddText(Child(hero, "HeroName", {0.5f, 0}, {0, -62}, {300, 40}), "", 32);
    UIHeroSelected& selected = hero.gameObject().AddComponent<UIHeroSelected>();
    selected.txtHeroName = heroName;

    // The other screens.
    RectTransform& nav = Child(root, "Navigation", {0, 0.5f}, {24, 10}, {190, 330});
    Button& heroes = AddButton(Child(nav, "BtnHeroes", {0.5f, 1}, {0, 0}, {190, 72}), "Heroes", kNav);
    Button& progression =
        AddButton(Child(nav, "BtnProgression", {0.5f, 1}, {0, -86}, {190, 72}), "Leagues", kNav);
    Button& shop = AddButton(Child(nav, "BtnShop", {0.5f, 1}, {0, -172}, {190, 72}), "Shop", kNav);
    Button& ranking =
        AddButton(Child(nav, "BtnLeaderboard", {0.5f, 1}, {0, -258}, {190, 72}), "Ranking", kNav);

    // The three box slots.
    RectTransform& boxes = Child(root, "Boxes", {0.5f, 0}, {-120, 16}, {550, 124});

    // The battle button's place.
    RectTransform& battle = Child(root, "BattleArea", {1, 0}, {-30, 24}, {320, 150});
    // The factory may be missing or may return null; a plain button then takes the place. Either
    // way btnBattle is set, and OnInitiate hooks Battle onto it without knowing which kind it is.
    Button* battleButtonMade = battleButton ? battleButton(battle) : nullptr;
    if (!battleButtonMade)
        battleButtonMade =
            &AddButton(Child(battle, "BtnBattle", {0.5f, 0}, {0, 0}, {320, 110}), "BATTLE", kBattle, 48);

    ScreenHome& screen = root.gameObject().AddComponent<ScreenHome>();
    screen.btnBattle = battleButtonMade;
    screen.battleArea = battle;
    screen.uiHeroSelected = selected;
    screen.txtUserName = name;
    screen.tmpLeague = leagueNumber;
    screen.tmpTrophies = trophyCount;
    screen.leagueItemParent = strip;
    screen.boxItemParent = boxes;
    // Slots stand 190 apart from the left edge: 0, 190 and 380, which leaves 170 of the 550 wide
    // area for the third.
    for (int i = 0; i < BoxConfigs::kSlotCount; ++i)
        screen.boxItems.emplace_back(UIBoxItem::Build(boxes, i, {float(i) * 190.0f, 0}));
    // A starting stock of six; LeagueItem builds more for a league with more check points, and
    // InitLeagueStrip hides those left over.
    for (int i = 0; i < 6; ++i) screen.leagueItems.emplace_back(UILeagueItem::Build(strip, i));

    Bind(leagueButton, screen, &ScreenHome::ShowScreenProgression);
    Bind(heroes, screen, &ScreenHome::ShowScreenCharacter);
    Bind(progression, screen, &ScreenHome::ShowScreenProgression);
    Bind(shop, screen, &ScreenHome::ShowScreenShop);
    Bind(ranking, screen, &ScreenHome::ShowScreenLeaderboard);
    // The arrows act on UIHeroSelected and not on the screen, which learns of a new hero through
    // heroChanged, connected in OnInitiate.
    Ref<UIHeroSelected> hs(&selected);
    prev.onClick.Add([hs] {
        if (hs) hs->PrevHeroClick();
    });
    next.onClick.Add([hs] {
        if (hs) hs->NextHeroClick();
    });
    return screen;
}

void ScreenHome::OnInitiate(UIManager& owner) {
    // Running the rest twice would add each handler again, and one press of the battle button
    // would then count as two battles.
    if (isInitiate) return;
    ScreenBase::OnInitiate(owner);
    InitBoxes();
    InitLeagueStrip();
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    const GSUserData* account = mirror ? mirror->UserData().get() : nullptr;
    // Inside this check, so without an account the leaderboard component is not even created.
    if (account) {
        auto& leaderboards = LobbyLinks::Ensure<GSLeaderboardMgrAPI>(world(), "GSLeaderboardMgrAPI");
        leaderboards.UpdateGlobalLeaderboard(account->trophies);
        // Only an account that has a country is on a country's board.
        if (!account->country.empty())
            leaderboards.UpdateLocalLeaderboard(account->country, account->trophies);
    }
    if (Button* b = btnBattle.get()) {
        Ref<ScreenHome> self(this);
        b->onClick.Add([self] {
            if (self) self->Battle();
        });
    }
    if (UIHeroSelected* hero = uiHeroSelected.get()) {
        Ref<ScreenHome> self(this);
        hero->heroChanged.Add([self](std::uint8_t heroId) {
            if (!self) return;
            // Must come before Select: without a backend client, Select is answered before it
            // returns and may raise `reverted`, whose handler writes the accepted hero here. The
            // other order would overwrite that with the refused one.
            self->currentHeroUsing = heroId;
            HeroSelection::Ensure(self->world()).Select(heroId);
        });
    }
    // A selection the backend refused is put back: the hero standing here follows.
    HeroSelection::Ensure(world()).reverted.Add([self = Ref<ScreenHome>(this)](std::uint8_t heroId) {
        if (!self) return;
        self->currentHeroUsing = heroId;
        // Hidden, the next OnShow takes the hero from the mirror.
        UIHeroSelected* hero = self->uiHeroSelected.get();
        if (hero && self->IsShown()) {
            // The same pair of calls as in OnShow, so a hero put back appears the way a freshly
            // shown one does.
            hero->OnInitiate(heroId);
            hero->OnShow();
        }
    });
}

void ScreenHome::InitBoxes() {
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    const BoxConfigs* boxes = mirror ? mirror->boxConfigs.get() : nullptr;
    for (std::size_t i = 0; i < boxItems.size(); ++i) {
        UIBoxItem* item = boxItems[i].get();
        if (!item) continue;
        // Without box configs each slot gets a record with its own index and box id 0, the id
        // OnShowBattle reads as no box.
        GSBoxData record = boxes ? boxes->GetGSBoxData(int(i)) : GSBoxData{0, int(i), 0, false};
        item->Init(record, boxes ? boxes->GetBoxData(record.boxId) : nullptr, boxAnimationTimes);
    }
}

// Grows the list until `index` exists: with six items, asking for 7 builds 6 and 7. The reference
// is to the component and not to the vector's element, so it stays good when the vector grows.
// leagueItemParent must be set.
UILeagueItem& ScreenHome::LeagueItem(std::size_t index) {
    while (leagueItems.size() <= index)
        leagueItems.emplace_back(UILeagueItem::Build(*leagueItemParent, int(leagueItems.size())));
    return *leagueItems[index];
}

void ScreenHome::InitLeagueStrip() {
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    const GSUserData* account = mirror ? mirror->UserData().get() : nullptr;
    const LeagueConfigs* leagues = mirror ? mirror->leagueConfigs.get() : nullptr;
    const int trophies = account ? account->trophies : 0;
    // Stays 0 without an account, without league configs or when the check point index is not
    // found; the strip then shows the points of league 0 and the badge shows 1.
    int leagueId = 0;
    CheckPoint current;
    if (leagues && account && leagues->TryGetCheckPoint(account->checkPointIndex, current))
        leagueId = current.leagueId;
    const std::vector<CheckPoint> points =
        leagues ? leagues->GetCheckPoints(leagueId) : std::vector<CheckPoint>{};

    // All are hidden first, because the list may hold more items than this league has points; the
    // loop below switches on those it fills.
    for (auto& item : leagueItems)
        if (item) item->gameObject().SetActive(false);
    // Each item spans from its point to the next one's; a league of one point has no gap to
    // share, so its single point takes the whole strip.
    const float usable = (leagueItemParent ? leagueItemParent->size().x : kStripWidth) - 40;
    const std::size_t gaps = points.size() > 1 ? points.size() - 1 : 1;
    // In a strip 640 wide, 600 are usable. Four points make three gaps of 200 each; one point,
    // like two, gives a width of 600.
    const float width = usable / float(gaps);
    for (std::size_t i = 0; i < points.size(); ++i) {
        UILeagueItem& item = LeagueItem(i);
        // The last point has no successor and gets an empty CheckPoint as its next one.
        item.Init(points[i], i + 1 < points.size() ? points[i + 1] : CheckPoint{}, trophies);
        RectTransform& rt = RectTransform::Of(item.gameObject());
        rt.SetSizeDelta({width, kStripItemHeight});
        // The 20 is half of the 40 taken off the width, and each item begins 15 left of its point.
        // In the 640 wide strip with four points, the points lie at 20, 220, 420 and 620, so their
        // items begin at 5, 205, 405 and 605.
        rt.SetAnchoredPosition({20 + float(i) * width - 15, 0});
        item.gameObject().SetActive(true);
    }
    // League ids count from 0 and the badge from 1.
    if (Text* t = tmpLeague.get()) t->SetText(fmt::format("{0}", leagueId + 1));
    if (Text* t = tmpTrophies.get()) t->SetText(fmt::format("{0}", trophies));
}

// Goes by each item's own active flag, which InitLeagueStrip sets, and returns them from left to
// right.
std::vector<UILeagueItem*> ScreenHome::ShownLeagueItems() const {
    std::vector<UILeagueItem*> shown;
    for (const auto& item : leagueItems)
        if (item && item->gameObject().activeSelf()) shown.push_back(item.get());
    return shown;
}

void ScreenHome::OnShow() {
    ScreenBase::OnShow();
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    const GSUserData* account = mirror ? mirror->UserData().get() : nullptr;
    // Display names are free text, so they are escaped; markup inside one would otherwise be taken
    // as formatting by the label.
    if (Text* t = txtUserName.get())
        t->SetText(account ? RichText::Escape(account->displayName) : std::string());
    if (UIHeroSelected* hero = uiHeroSelected.get()) {
        // Assigned at each showing, before OwnedHeroes is asked below; it is null while there is
        // no mirror.
        hero->heroes = mirror ? mirror->heroesData.get() : nullptr;
        std::uint8_t selected = account ? account->heroSelectedId : 0;
        // 0 means that no hero is selected. The first owned hero stands in, so owning 3 and 5
        // gives 3, and with none owned it is hero 1.
        if (selected == 0) {
            std::vector<std::uint8_t> owned = hero->OwnedHeroes();
            selected = owned.empty() ? 1 : owned.front();
        }
        currentHeroUsing = selected;
        hero->OnInitiate(selected);
        hero->OnShow();
    }
    if (UIManager* m = manager.get()) m->ShowPerspectiveCamera();
    // Brings the view back to the hero stand from wherever it was left: each tween starts at the
    // camera's present value and takes half a second to reach no rotation and an angle of 40.
    if (Camera* camera = Camera::Main(world())) {
        TweenSystem& tweens = TweenSystem::Of(world());
        Transform& t = camera->transform();
        // Both tweens stop when the camera goes, so the pointers they hold never dangle.
        tweens
            .To<glm::vec3>([&t] { return t.localEulerAngles(); },
                           [&t](glm::vec3 e) { t.SetLocalEulerAngles(e); }, glm::vec3(0), 0.5f)
            .SetLink(Ref<Camera>(camera));
        tweens
            .To<float>([camera] { return camera->fieldOfView; },
                       [camera](float f) { camera->fieldOfView = f; }, 40.0f, 0.5f)
            .SetLink(Ref<Camera>(camera));
    }
}

void ScreenHome::OnHide() {
    ScreenBase::OnHide();
    // Hiding the screen does not remove the hero's model, which stands in the scene and not on the
    // canvas, so UIHeroSelected is told separately.
    if (UIHeroSelected* hero = uiHeroSelected.get()) hero->OnHide();
}

void ScreenHome::ShowScreenCharacter() {
    // The false asks for the perspective camera. OpenScreen's result is not looked at, so the
    // click is logged even when the toast came up instead.
    LobbyActions::OpenScreen(world(), manager.get(), "ScreenCharacter", false);
    LobbyActions::LogClick(world(), "CLICK_HERO_BUTTON");
}

void ScreenHome::ShowScreenProgression() {
    LobbyActions::OpenScreen(world(), manager.get(), "ScreenProgression", true);
}

void ScreenHome::ShowScreenShop() {
    LobbyActions::OpenScreen(world(), manager.get(), "ScreenShop", true);
    LobbyActions::LogClick(world(), "CLICK_SHOP_BUTTON");
}

void ScreenHome::ShowScreenLeaderboard() {
    LobbyActions::OpenScreen(world(), manager.get(), "ScreenLeaderboard", false);
}

void ScreenHome::ShowPopupCommingSoon() {
    DialogManager::Ensure(world()).ComingSoon();
}

// Counts the press and highlights the hero; no match is started from here.
void ScreenHome::Battle() {
    ++battles_;
    if (UIHeroSelected* hero = uiHeroSelected.get()) hero->Hightlight();
}

void ScreenHome::OnShowBattle(const GSBoxData& boxDetail) {
    // A battle that won no box leaves every slot as it is.
    if (boxDetail.boxId == 0) return;
    const int slot = boxDetail.index;
    // The index comes with the battle result, so it is checked before it becomes unsigned, where
    // -1 would turn into a huge position.
    if (slot < 0 || slot >= int(boxItems.size()) || !boxItems[std::size_t(slot)]) return;
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    BoxConfigs* boxes = mirror ? mirror->boxConfigs.get() : nullptr;
    // The mirror's record for the slot is preferred and the battle's own detail fills in. If slot
    // 1 is still empty in the mirror, the detail is used, with its index set to 1 below.
    GSBoxData record = boxes ? boxes->GetGSBoxData(slot) : boxDetail;
    if (record.boxId == 0) record = boxDetail;  // the sign-in before the lobby may not have it yet
    record.show = true;
    record.index = slot;
    // Stored before the item is drawn, so the mirror and the slot hold the same record, with
    // `show` set in both.
    if (boxes) boxes->SetGSBoxData(slot, record);
    boxItems[std::size_t(slot)]->Init(record, boxes ? boxes->GetBoxData(record.boxId) : nullptr,
                                      boxAnimationTimes);
}

}  // namespace kestrel
