/*
 * Shows the league and mastery reward tracks in tabs and carries a claim from the row's button to
 * the server and back. The scroll lists ask for rows by index; each row loads its look from the
 * mirror's check points and hands a click to the screen. Claim checks the point, records it in
 * pending_ and sends the request; a grant goes through ApplyGranted, which updates the mirror, and
 * Finish, which redraws the tabs and reports the result. Update drops claims that got no answer in
 * time. The mastery tab also borrows a hero model, which must be returned whenever the tab or
 * screen is hidden.
 */
#include "lobby/progression/ScreenProgression.h"

#include "data/HeroesDataConfig.h"
#include "data/LeagueConfigs.h"
#include "data/MasteryConfigs.h"
#include "gameserver/GSBoxMgrAPI.h"
#include "gameserver/GSProgressionMgrAPI.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/framework/UITabButton.h"
#include "lobby/framework/UITabMgr.h"
#include "lobby/progression/PopupOpenHeroCard.h"
#include "lobby/progression/ProgressionConfigs.h"
#include "lobby/progression/TrackItemLook.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "services/AnalyticsManager.h"
#include "showcase/ModelStage.h"
#include "showcase/UIHeroModel.h"
#include "showcase/UIHeroModels.h"

#include <fmt/format.h>

namespace kestrel {

namespace {
constexpr Color kPanel{0.06f, 0.08f, 0.14f, 0.85f};
constexpr Color kTab{0.2f, 0.28f, 0.48f, 1};
constexpr Color kClaim{0.95f, 0.62f, 0.12f, 1};
constexpr Color kBarBack{0.05f, 0.06f, 0.1f, 1};
constexpr Color kBarFill{1, 0.8f, 0.25f, 1};
constexpr float kListHeight = 340;

// One shared empty list lets the lookups below return a reference even when there is no mirror or
// no config; a local vector would leave that reference dangling.
const std::vector<CheckPoint>& NoPoints() {
    static const std::vector<CheckPoint> none;
    return none;
}

const std::vector<CheckPoint>& LeaguePoints(UIDataMgr* mirror) {
    return mirror && mirror->leagueConfigs ? mirror->leagueConfigs->checkPoints : NoPoints();
}

// A missing mirror, a missing config and a hero without a track all come out as an empty list, so
// callers can take size() without further tests.
const std::vector<CheckPoint>& MasteryPoints(UIDataMgr* mirror, HeroType hero) {
    if (!mirror || !mirror->masteryConfigs) return NoPoints();
    const std::vector<CheckPoint>* points = mirror->masteryConfigs->GetCheckPoints(static_cast<int>(hero));
    return points ? *points : NoPoints();
}

int HeroTrophies(UIDataMgr* mirror, HeroType hero) {
    if (!mirror || !mirror->heroesData) return 0;
    return mirror->heroesData->GetHeroData(hero)->gsData->trophies;
}

// Makes an empty horizontal list that knows how to create rows but not how to fill them.
// ScreenProgression::Build sets reloadItem afterwards, once the screen that the rows need exists.
ScrollView& MakeTrack(RectTransform& parent, bool leagueTrack) {
    RectTransform& viewport = UIKit::Child(parent, "List", {0.5f, 0}, {0, 16}, {1200, kListHeight});
    UIKit::AddImage(viewport, kPanel);
    ScrollView& list =
        ScrollView::Build(viewport, ScrollView::Axis::Horizontal, ScreenProgression::kItemWidth);
    list.createItem = [leagueTrack](RectTransform& content) -> RectTransform& {
        return RectTransform::Of(UIScreenProgressionItem::Build(content, leagueTrack).gameObject());
    };
    return list;
}
}  // namespace

// ---------------------------------------------------------------- track item

UIScreenProgressionItem& UIScreenProgressionItem::Build(RectTransform& content, bool leagueTrack) {
    using namespace UIKit;
    // The child widgets are created first and the component is attached at the end with references
    // to them. Texts and sprites set here are placeholders until Load fills the row.
    RectTransform& row = content.CreateChild("Item");
    Image& background = AddImage(Stretch(row, "Background", 2), Color{0.15f, 0.2f, 0.32f, 0.6f}, "", false);
    // The reward on top: glow behind, image, its text, the claimed mark, the claim button.
    RectTransform& reward = Child(row, "Reward", {0.5f, 1}, {0, -10}, {170, 150});
    Image& glowBack = AddImage(Child(reward, "ParticleBackground", {0.5f, 0.5f}, {0, 0}, {176, 156}),
                               Color{1, 0.9f, 0.4f, 0.35f}, "", false);
    Image& image =
        AddImage(Child(reward, "Image", {0.5f, 0.5f}, {0, 14}, {100, 100}), Color::White(), "", false);
    image.preserveAspect = true;
    Image& glowFront = AddImage(Child(reward, "ParticleForeground", {0.5f, 1}, {0, 0}, {150, 12}),
                                Color{1, 0.95f, 0.6f, 0.8f}, "", false);
    Text& rewardText = AddText(Child(reward, "Text", {0.5f, 0}, {0, 2}, {180, 34}), "", 26);
    Image& claimed = AddImage(Child(reward, "Claimed", {0.5f, 0.5f}, {0, 10}, {150, 44}),
                              Color{0.1f, 0.55f, 0.2f, 0.9f}, "", false);
    AddText(Stretch(RectTransform::Of(claimed.gameObject()), "Text"), "CLAIMED", 24);
    Button& claim = AddButton(Child(row, "BtnReward", {0.5f, 0}, {0, 124}, {150, 46}), "CLAIM", kClaim, 24);
    // The bar from this point to the next, with its dots; the point's dot and trophies.
    RectTransform& bar = Child(row, "Bar", {0, 0}, {ScreenProgression::kItemWidth / 2, 89},
                               {ScreenProgression::kItemWidth, 14});
    AddImage(bar, kBarBack, "", false);
    Image& fill = AddImage(Stretch(bar, "Fill", 2), kBarFill, "", false);
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = 0;
    std::vector<Ref<Image>> rounds;
    for (int k = 1; k <= TrackItemLook::kBarDots; ++k) {
        // The dots divide the bar into kBarDots + 1 equal parts, so none falls on either end,
        // where the points' own dots stand. With four dots they would sit at 1/5, 2/5, 3/5 and 4/5
        // of the width. The shift by 5 is half of a dot's width of 10 and centres it on x.
        const float x = ScreenProgression::kItemWidth * float(k) / float(TrackItemLook::kBarDots + 1);
        rounds.emplace_back(&AddImage(Child(bar, fmt::format("Round{0}", k), {0, 0.5f}, {x - 5, 0}, {10, 10}),
                                      Color::White(), "lobby/point_normal", false));
    }
    RectTransform& dot = Child(row, "Point", {0.5f, 0}, {0, 76}, {40, 40});
    Image& dotNormal = AddImage(dot, Color::White(), "lobby/point_normal", false);
    Image& dotUnlock = AddImage(Child(dot, "Unlock", {0.5f, 0.5f}, {0, 0}, {40, 40}), Color::White(),
                                "lobby/point_unlock", false);
    // The filled type lets Load switch this overlay with a fill amount of 0 or 1 while its object
    // stays active.
    dotUnlock.type = Image::Type::Filled;
    Text& trophies = AddText(Child(row, "Trophies", {0.5f, 0}, {0, 42}, {180, 30}), "", 26);
    // These stay null on a mastery track, which leaves the item's league references empty; code
    // that reloads a row must test them.
    RectTransform* league = nullptr;
    Text* leagueText = nullptr;
    if (leagueTrack) {
        league = &Child(row, "League", {0, 0}, {8, 6}, {150, 36});
        AddImage(*league, Color{0.55f, 0.35f, 0.85f, 1}, "", false);
        leagueText = &AddText(Stretch(*league, "Text"), "", 24);
    }

    UIScreenProgressionItem& item = row.gameObject().AddComponent<UIScreenProgressionItem>();
    item.tmpTrophies = trophies;
    item.tmpReward = rewardText;
    item.imgReward = image;
    item.imgRewardClaim = claimed;
    item.imgPointNormal = dotNormal;
    item.imgPointUnlock = dotUnlock;
    item.imgProgressBar = fill;
    item.imgProgressBarRounds = std::move(rounds);
    item.imgBackground = background;
    item.particleForeground = glowFront;
    item.particleBackground = glowBack;
    item.btnReward = claim;
    if (league) item.league = *league;
    if (leagueText) item.tmpLeagueID = *leagueText;
    // The button is wired once for the life of the row. Claim reads the point at the time of the
    // click, so loading another index into the row needs no new handler.
    claim.onClick.Add([self = Ref<UIScreenProgressionItem>(&item)] {
        if (self) self->Claim();
    });
    return item;
}

// Takes every decision from TrackItemLook and only copies the result into the widgets. Each state
// is written in both directions, on and off, because a row may have shown another point before and
// would otherwise keep its claimed mark or button.
void UIScreenProgressionItem::Load(const std::vector<CheckPoint>& list, int at, int trophies,
                                   const ProgressionConfigs& looks) {
    const TrackItemLook look = TrackItemLook::Of(list, at, trophies, looks);
    index = at;
    checkPoint = look.point;
    nextCheckPoint = look.nextPoint;
    hasCheckPoint = look.hasPoint;
    hasNextCheckPoint = look.hasNext;
    currentTrophies = trophies;

    if (Text* t = tmpTrophies.get()) {
        t->SetText(look.trophies);
        t->SetColor(look.trophyColor);
    }
    if (Text* t = tmpReward.get()) {
        t->SetText(look.rewardText);
        t->SetColor(look.rewardColor);
    }
    if (Image* image = imgReward.get()) {
        image->gameObject().SetActive(look.hasPoint);
        image->sprite = look.rewardSprite;
        image->SetColor(look.rewardTint);
        // A size of 0 leaves the image as large as it is now.
        if (look.rewardSize > 0) image->rectTransform().SetSizeDelta({look.rewardSize, look.rewardSize});
    }
    if (imgRewardClaim) imgRewardClaim->gameObject().SetActive(look.claimed);
    if (particleForeground) particleForeground->gameObject().SetActive(look.particles);
    if (particleBackground) particleBackground->gameObject().SetActive(look.particles);
    if (btnReward) {
        btnReward->gameObject().SetActive(look.claimable);
        btnReward->interactable = look.claimable;
    }
    const ProgressionConfigs& c = looks;
    if (imgPointNormal) imgPointNormal->sprite = look.reached ? c.unlockPointDot : c.normalPointDot;
    if (imgPointUnlock) imgPointUnlock->SetFillAmount(look.reached ? 1.0f : 0.0f);
    if (Image* bar = imgProgressBar.get()) {
        bar->SetFillAmount(look.barFill);
        // The parent of the fill is the whole bar. Hiding it takes the fill and the dots along,
        // since the dots are children of the bar as well.
        if (RectTransform* back = bar->rectTransform().parentRect())
            back->gameObject().SetActive(look.barShown);
    }
    for (std::size_t k = 0; k < imgProgressBarRounds.size(); ++k)
        if (Image* round = imgProgressBarRounds[k].get())
            round->sprite = int(k) + 1 <= look.barDotsOn ? c.unlockBarDot : c.normalBarDot;
}

// Repeats the conditions for a claim at the moment of the click: there must be a point, it must be
// unlocked, and isClamped, which marks a reward already taken, must be false. The screen checks
// again against the configs before it sends anything.
void UIScreenProgressionItem::Claim() {
    if (!hasCheckPoint || !checkPoint.isUnlocked || checkPoint.isClamped) return;
    if (onClaim) onClaim(checkPoint);
}

// ---------------------------------------------------------------- leagues tab

void UIScreenProgressionTabLeaguesContent::OnShowTab() {
    gameObject().SetActive(true);
    // RefreshTabs passes over hidden pages, so a change made while this page was hidden is picked
    // up here.
    Refresh();
}

void UIScreenProgressionTabLeaguesContent::OnHideTab() {
    gameObject().SetActive(false);
}

void UIScreenProgressionTabLeaguesContent::Refresh() {
    ScrollView* view = list.get();
    ScreenProgression* owner = screen.get();
    if (!view || !owner) return;
    UIDataMgr* mirror = owner->mirror();
    view->SetItemCount(static_cast<int>(LeaguePoints(mirror).size()));
    // The header depends on the first row in view, so it is left to LateUpdate instead of being
    // worked out here.
    IsUpdateLeagueBackground = true;
}

// Runs the header update at most once a frame. Scrolling and Refresh merely raise the flag, so
// many scroll events in one frame cost a single lookup and recolouring.
void UIScreenProgressionTabLeaguesContent::LateUpdate() {
    if (!IsUpdateLeagueBackground) return;
    IsUpdateLeagueBackground = false;
    ScrollView* view = list.get();
    ScreenProgression* owner = screen.get();
    if (!view || !owner || view->firstShown() < 0) return;
    // The league of the first point shown names the header and colours the list.
    const std::vector<CheckPoint>& points = LeaguePoints(owner->mirror());
    // Entry 0 is skipped, as the header follows points from index 1 on. With five entries, a first
    // row of 0 becomes 1 and one of 9 becomes 4. An empty list gives -1 and a list of one entry
    // gives 0, and both leave at the next line.
    const int first = std::min<int>(std::max(1, view->firstShown()), static_cast<int>(points.size()) - 1);
    if (first < 1) return;
    // League ids count from 0 while the header and the colour lookup count from 1: id 0 is LEAGUE
    // 1.
    const int league = points[static_cast<std::size_t>(first)].leagueId + 1;
    if (tmpLeagueHeader) tmpLeagueHeader->SetText(fmt::format("LEAGUE {0}", league));
    if (imageScrollViewBackground && owner->mirror() && owner->mirror()->leagueConfigs) {
        // kPanel is the fallback passed for the colour text. The alpha is then set by hand, so the
        // list stays equally translucent in every league.
        Color colour = ParseHexColor(owner->mirror()->leagueConfigs->GetLeagueColor(league), kPanel);
        colour.a = 0.85f;
        imageScrollViewBackground->SetColor(colour);
    }
}

// ---------------------------------------------------------------- mastery tab

void UIScreenProgressionTabMasteryContent::BuildHeroItems(UIDataMgr& mirror) {
    // The picker is filled once. While the hero data is missing heroItems stays empty, so the next
    // time the tab is shown it tries again.
    if (!heroItems.empty() || !mirror.heroesData || !heroPicker) return;
    float x = 0;
    for (const auto& model : mirror.heroesData->heroesData) {
        if (!model || !model->idDone) continue;
        RectTransform& rt =
            UIKit::Child(*heroPicker, fmt::format("Hero{0}", static_cast<int>(model->heroType)), {0, 0.5f},
                         {x, 0}, {104, 110});
        // Cells are 104 wide and start 112 apart, at 0, 112, 224 and so on, leaving a gap of 8.
        // Skipped heroes take no space because x moves only for a cell that is made.
        x += 112;
        Button& button = UIKit::AddButton(rt, "", kTab);
        RectTransform& avatar = UIKit::Child(rt, "Avatar", {0.5f, 1}, {0, -6}, {70, 70});
        UIKit::AddImage(avatar, Color::White(), model->Avatar().key, false).preserveAspect = true;
        Text& name =
            UIKit::AddText(UIKit::Child(rt, "Name", {0.5f, 0}, {0, 2}, {104, 26}), model->heroName, 18);
        (void)name;
        Text& trophies = UIKit::AddText(UIKit::Child(rt, "Trophies", {1, 1}, {-4, -4}, {60, 24}), "", 18,
                                        Color{1, 0.85f, 0.3f, 1});
        HeroItem item{model->heroType, button, rt.gameObject().GetComponent<Image>(), trophies};
        const HeroType hero = model->heroType;
        button.onClick.Add([self = Ref<UIScreenProgressionTabMasteryContent>(this), hero] {
            if (self) self->ChangeHero(hero);
        });
        heroItems.push_back(std::move(item));
    }
}

// Makes a hero the selected one and brings picker, track and model in line with it. The selection
// must be stored before Refresh, because the row loader and ReplaceModel both read
// selectedHeroType.
void UIScreenProgressionTabMasteryContent::ChangeHero(HeroType heroType) {
    ScreenProgression* owner = screen.get();
    UIDataMgr* mirror = owner ? owner->mirror() : nullptr;
    // The track goes back to its start only for a different hero; choosing the same one again, as
    // OnShowTab may do, keeps the scroll position.
    if (heroType != selectedHeroType && list) list->SetOffset(0);
    selectedHeroType = heroType;
    selectedHeroTrophies = HeroTrophies(mirror, heroType);
    for (HeroItem& item : heroItems) {
        const bool chosen = item.heroType == heroType;
        if (item.frame) item.frame->SetColor(chosen ? kClaim : kTab);
        // The chosen hero's button is switched off and the others are switched on, so a click
        // always means a change of hero.
        if (item.button) item.button->interactable = !chosen;
        const int trophies = HeroTrophies(mirror, item.heroType);
        if (item.trophies) {
            item.trophies->SetText(fmt::format("{0}", trophies));
            item.trophies->gameObject().SetActive(trophies > 0);
        }
    }
    // Listeners run before Refresh: they see the new selection and trophies while the track and
    // the model may still be the previous hero's.
    OnHeroChanged.Invoke(heroType);
    Refresh();
}

// Reads everything again for the hero already selected, without touching the picker or the scroll
// offset. That makes it fit for redrawing after a claim.
void UIScreenProgressionTabMasteryContent::Refresh() {
    ScreenProgression* owner = screen.get();
    UIDataMgr* mirror = owner ? owner->mirror() : nullptr;
    selectedHeroTrophies = HeroTrophies(mirror, selectedHeroType);
    if (tmpHeroName && mirror && mirror->heroesData)
        tmpHeroName->SetText(mirror->heroesData->GetHeroData(selectedHeroType)->heroName);
    if (tmpHeroTrophies) tmpHeroTrophies->SetText(fmt::format("{0}", selectedHeroTrophies));
    if (list) list->SetItemCount(static_cast<int>(MasteryPoints(mirror, selectedHeroType).size()));
    ReplaceModel();
}

void UIScreenProgressionTabMasteryContent::ReplaceModel() {
    UIHeroModels* models = UIHeroModels::Of(world());
    ModelStage* stage = heroStage.get();
    UIHeroModel* shown = selectHero.get();
    // A model of the right hero that is still active is kept, so a refresh after a claim does not
    // respawn it.
    if (shown && shown->heroType == selectedHeroType && shown->gameObject().activeSelf()) return;
    // The old model goes back before the new one is requested, so the tab holds at most one. If no
    // new model can be spawned, selectHero is left empty.
    ReturnModel();
    if (!models || !stage || selectedHeroType == HeroType::None) return;
    UIHeroModel* model = models->SpawnHero(selectedHeroType);
    if (!model) return;
    stage->Place(model->gameObject());
    ScreenProgression* owner = screen.get();
    UIDataMgr* mirror = owner ? owner->mirror() : nullptr;
    auto data = mirror && mirror->heroesData ? mirror->heroesData->GetHeroData(selectedHeroType) : nullptr;
    // Without hero data the model is initialised as locked.
    model->OnInit(data && data->IsUnlock(world()));
    selectHero = Ref<UIHeroModel>(model);
}

void UIScreenProgressionTabMasteryContent::ReturnModel() {
    UIHeroModel* model = selectHero.get();
    // The reference is cleared before the model is given away, so a second call finds nothing to
    // return. That matters because hiding the tab and hiding the screen both come here.
    selectHero = Ref<UIHeroModel>();
    if (!model) return;
    if (UIHeroModels* models = UIHeroModels::Of(world()))
        models->DespawnHero(model->gameObject());
    else
        Destroy(model->gameObject());
}

// Asks for activeInHierarchy, not activeSelf, so a model under a hidden parent counts as not shown
// and the answer is None.
HeroType UIScreenProgressionTabMasteryContent::ModelHero() const {
    const UIHeroModel* model = selectHero.get();
    return model && model->gameObject().activeInHierarchy() ? model->heroType : HeroType::None;
}

void UIScreenProgressionTabMasteryContent::OnHideTab() {
    ReturnModel();
    gameObject().SetActive(false);
}

void UIScreenProgressionTabMasteryContent::OnDestroy() {
    // The stage was created on the world and not as a child of this page, so it has to be
    // destroyed explicitly along with the tab.
    if (ModelStage* stage = heroStage.get()) Destroy(stage->gameObject());
}

// Picks the hero to open with in three steps: the one selected in the user data, else the one this
// tab showed last, else the first in the picker. The picker has to be built before this, since the
// last step takes its front item.
void UIScreenProgressionTabMasteryContent::OnShowTab() {
    gameObject().SetActive(true);
    ScreenProgression* owner = screen.get();
    UIDataMgr* mirror = owner ? owner->mirror() : nullptr;
    if (mirror) BuildHeroItems(*mirror);
    HeroType selected = selectedHeroType;
    if (mirror && mirror->userData && mirror->userData->heroSelectedId != 0)
        selected = static_cast<HeroType>(mirror->userData->heroSelectedId);
    if (selected == HeroType::None && !heroItems.empty()) selected = heroItems.front().heroType;
    ChangeHero(selected);
}

// ---------------------------------------------------------------- screen

ScreenProgression& ScreenProgression::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "ScreenProgression");
    AddImage(root, Color{0.1f, 0.13f, 0.24f, 1});
    Button& back = AddButton(Child(root, "BtnBack", {0, 1}, {20, -80}, {140, 60}), "< Back", kTab, 28);
    AddText(Child(root, "Title", {0, 1}, {180, -80}, {400, 60}), "PROGRESSION", 40).alignment =
        Text::Alignment::MiddleLeft;

    RectTransform& tabs = Child(root, "Tabs", {0.5f, 1}, {0, -150}, {660, 64});
    const char* captions[] = {"LEAGUES", "MASTERY", "RANKING"};
    const char* names[] = {"BtnLeagues", "BtnMastery", "BtnRanking"};
    std::vector<Ref<Button>> buttons;
    std::vector<Ref<UITabButton>> tabButtons;
    // The index serves as the tab id and as the position in both button lists. SelectTab indexes
    // tabButtons by tab id, so the captions must keep the order of the kTab constants. The three
    // buttons, 210 wide and 225 apart, end at 2 * 225 + 210 = 660, the width of the strip.
    for (int i = 0; i < 3; ++i) {
        Button& b = AddButton(Child(tabs, names[i], {0, 0.5f}, {float(i) * 225, 0}, {210, 60}), captions[i],
                              kTab, 26);
        UITabButton& tab = b.gameObject().AddComponent<UITabButton>();
        tab.button = b;
        tab.tabId = static_cast<std::uint8_t>(i);
        buttons.emplace_back(&b);
        tabButtons.emplace_back(&tab);
    }

    // Leagues: the header of the league in view, the league track.
    RectTransform& leaguesPage = Stretch(root, "TabLeagues");
    Text& leagueHeader = AddText(Child(leaguesPage, "LeagueHeader", {0.5f, 1}, {0, -222}, {500, 50}),
                                 "LEAGUE 1", 36, Color{1, 0.85f, 0.3f, 1});
    ScrollView& leagueList = MakeTrack(leaguesPage, true);
    UIScreenProgressionTabLeaguesContent& leagues =
        leaguesPage.gameObject().AddComponent<UIScreenProgressionTabLeaguesContent>();
    leagues.tabId = kTabLeagues;
    leagues.list = leagueList;
    leagues.imageScrollViewBackground = leagueList.gameObject().GetComponent<Image>();
    leagues.tmpLeagueHeader = leagueHeader;

    // Mastery: the hero picker, the hero's name and trophies, its track.
    RectTransform& masteryPage = Stretch(root, "TabMastery");
    RectTransform& picker = Child(masteryPage, "Heroes", {0, 1}, {40, -232}, {1200, 110});
    Text& heroName = AddText(Child(masteryPage, "HeroName", {1, 1}, {-20, -150}, {260, 36}), "", 30);
    Text& heroTrophies = AddText(Child(masteryPage, "HeroTrophies", {1, 1}, {-20, -188}, {260, 30}), "", 26,
                                 Color{1, 0.85f, 0.3f, 1});
    ScrollView& masteryList = MakeTrack(masteryPage, false);
    // The mastery track is 20 lower than the league track, 320 instead of 340, because the hero
    // picker stands above it.
    masteryList.viewport().SetSizeDelta({1200, kListHeight - 20});
    UIScreenProgressionTabMasteryContent& mastery =
        masteryPage.gameObject().AddComponent<UIScreenProgressionTabMasteryContent>();
    mastery.tabId = kTabMastery;
    mastery.list = masteryList;
    mastery.heroPicker = picker;
    mastery.tmpHeroName = heroName;
    mastery.tmpHeroTrophies = heroTrophies;
    // The hero stands at the right, below its name and trophies.
    RectTransform& heroHolder = Child(masteryPage, "Hero", {1, 1}, {-10, -222}, {280, 160});
    ModelStage& heroStage = ModelStage::Create(container.world(), "MasteryHeroStage");
    heroStage.AddView(heroHolder);
    mastery.rtHero = heroHolder;
    mastery.heroStage = Ref<ModelStage>(&heroStage);

    // The ranking tab is a placeholder.
    RectTransform& rankingPage = Stretch(root, "TabRanking");
    AddText(Child(rankingPage, "Empty", {0.5f, 0.5f}, {0, 0}, {600, 60}), "Nothing here yet", 30);
    UITabContent& ranking = rankingPage.gameObject().AddComponent<UITabContent>();
    ranking.tabId = kTabRanking;

    UITabMgr& tabMgr = tabs.gameObject().AddComponent<UITabMgr>();
    tabMgr.tabDefault = kTabLeagues;
    tabMgr.tabButtons = tabButtons;
    tabMgr.tabContents = {Ref<UITabContent>(&leagues), Ref<UITabContent>(&mastery),
                          Ref<UITabContent>(&ranking)};
    // The league page is left active to match tabDefault. RefreshTabs goes by these active flags,
    // so two active pages would both be reloaded.
    masteryPage.gameObject().SetActive(false);
    rankingPage.gameObject().SetActive(false);

    ScreenProgression& screen = root.gameObject().AddComponent<ScreenProgression>();
    screen.btnBack = back;
    screen.tabLeaguesContent = leagues;
    screen.tabMasteryContent = mastery;
    screen.tabRankingContent = ranking;
    screen.tabButtons = buttons;
    // The pages reach the mirror through this reference; until it is set, the league tab's Refresh
    // returns at once and the mastery tab sees no data.
    leagues.screen = screen;
    mastery.screen = screen;

    // The callbacks below capture this Ref and test it, because a list or a server answer may call
    // them when the screen no longer exists.
    Ref<ScreenProgression> self(&screen);
    leagueList.reloadItem = [self](RectTransform& row, int index) {
        auto* item = row.gameObject().GetComponent<UIScreenProgressionItem>();
        if (!self || !item) return;
        UIDataMgr* mirror = self->mirror();
        // League rows are measured against the player's total trophies, mastery rows against those
        // of the selected hero.
        const int trophies = mirror && mirror->userData ? mirror->userData->trophies : 0;
        const std::vector<CheckPoint>& points = LeaguePoints(mirror);
        item->Load(points, index, trophies, self->looks());
        // The league label opens each league (and the list).
        if (item->league) {
            // A label appears where the league id differs from the entry before: if entries 4 and
            // 5 have ids 0 and 1, row 5 gets it. Testing index <= 0 first also keeps index - 1
            // from going below zero.
            const bool opens =
                index <= 0 || (item->hasCheckPoint && points[static_cast<std::size_t>(index - 1)].leagueId !=
                                                          item->checkPoint.leagueId);
            item->league->gameObject().SetActive(opens);
            if (item->tmpLeagueID)
                item->tmpLeagueID->SetText(fmt::format("LEAGUE {0}", item->checkPoint.leagueId + 1));
        }
        if (item->imgBackground && mirror && mirror->leagueConfigs) {
            Color colour = ParseHexColor(mirror->leagueConfigs->GetLeagueColor(item->checkPoint.leagueId + 1),
                                         Color{0.15f, 0.2f, 0.32f, 1});
            colour.a = 0.45f;
            item->imgBackground->SetColor(colour);
        }
        // Set again on each load. The league claim takes its id from the point itself, while the
        // mastery list further down uses the row index.
        item->onClaim = [self](const CheckPoint& point) {
            if (self) self->GetLeagueReward(point.pointId);
        };
    };
    leagueList.scrollChanged.Add([leaguesRef = Ref<UIScreenProgressionTabLeaguesContent>(&leagues)](float) {
        if (leaguesRef) leaguesRef->IsUpdateLeagueBackground = true;
    });
    masteryList.reloadItem = [self](RectTransform& row, int index) {
        auto* item = row.gameObject().GetComponent<UIScreenProgressionItem>();
        if (!self || !item || !self->tabMasteryContent) return;
        // The hero is read when the row loads, not when the list is built, so one list serves
        // every hero's track.
        const HeroType hero = self->tabMasteryContent->selectedHeroType;
        UIDataMgr* mirror = self->mirror();
        item->Load(MasteryPoints(mirror, hero), index, HeroTrophies(mirror, hero), self->looks());
        // The hero id and point id are copied into the handler, so the claim belongs to the track
        // this row was loaded from.
        const int heroId = static_cast<int>(hero);
        const int pointId = index;
        item->onClaim = [self, heroId, pointId](const CheckPoint&) {
            if (self) self->GetMasteryReward(heroId, pointId);
        };
    };
    back.onClick.Add([self] {
        if (self) self->ShowScreenHome();
    });
    return screen;
}

// Registers the hero-card popup together with the screen, because ApplyGranted looks that popup up
// by name; without the template the cards are still granted, but only a toast tells of them.
void ScreenProgression::AddTemplates(UIManager& manager) {
    manager.AddScreenTemplate<ScreenProgression>(
        [](RectTransform& container) -> ScreenProgression& { return ScreenProgression::Build(container); });
    manager.AddPopupTemplate<PopupOpenHeroCard>(
        [](RectTransform& container) -> PopupOpenHeroCard& { return PopupOpenHeroCard::Build(container); });
}

void ScreenProgression::OnInitiate(UIManager& owner) {
    ScreenBase::OnInitiate(owner);
}

UIDataMgr* ScreenProgression::mirror() const {
    return UIDataMgr::Of(world());
}

// The built-in looks are created on first use and kept, so the returned reference stays valid when
// the mirror has none of its own.
const ProgressionConfigs& ScreenProgression::looks() const {
    static const ProgressionConfigs defaults = ProgressionConfigs::Default();
    UIDataMgr* m = mirror();
    return m && m->progressionConfigs ? *m->progressionConfigs : defaults;
}

void ScreenProgression::OnShow() {
    ScreenBase::OnShow();
    // The page in view kept its active flag while the screen was hidden, so it is refreshed here.
    // On the mastery tab this also spawns the model that OnHide gave back.
    RefreshTabs();
}

void ScreenProgression::OnHide() {
    ScreenBase::OnHide();
    // Hiding the screen does not go through the tab's OnHideTab, so the model is returned here as
    // well.
    if (UIScreenProgressionTabMasteryContent* mastery = tabMasteryContent.get()) mastery->ReturnModel();
}

void ScreenProgression::ShowScreenHome() {
    if (UIManager* m = manager.get()) {
        m->ShowPerspectiveCamera();
        m->ShowScreen("ScreenHome");
    }
}

// An id without a button is ignored, and a tab that is already selected is not clicked again. The
// switch goes through the button's own Click, as a player's tap would.
void ScreenProgression::SelectTab(std::uint8_t tabId) {
    if (tabId < tabButtons.size() && tabButtons[tabId]) {
        if (auto* tab = tabButtons[tabId]->gameObject().GetComponent<UITabButton>(); tab && !tab->selected())
            tab->Click();
    }
}

void ScreenProgression::RefreshTabs() {
    if (tabLeaguesContent && tabLeaguesContent->gameObject().activeSelf()) tabLeaguesContent->Refresh();
    if (tabMasteryContent && tabMasteryContent->gameObject().activeSelf()) tabMasteryContent->Refresh();
}

void ScreenProgression::GetLeagueReward(int pointId, TrackClaimDone done) {
    Claim(0, pointId, std::move(done));
}

void ScreenProgression::GetMasteryReward(int heroId, int pointId, TrackClaimDone done) {
    // Claim uses hero id 0 for the leagues, so letting a 0 through here would claim a league point
    // instead of a mastery one.
    if (heroId <= 0) {
        Refuse(done, "No such hero");
        return;
    }
    Claim(heroId, pointId, std::move(done));
}

// The message is kept for later reading even when it is empty, but an empty one raises no toast.
void ScreenProgression::Tell(const std::string& message) {
    lastMessage_ = message;
    if (!message.empty()) DialogManager::Ensure(world()).Toast(message);
}

// Ends a claim that was never sent: it shows the reason and calls done at once. Nothing is
// recorded in pending_, and OnClaimFinished is not raised. Tell comes first because the message is
// moved into the claim afterwards.
void ScreenProgression::Refuse(TrackClaimDone& done, std::string message) {
    Tell(message);
    TrackClaim claim;
    claim.message = std::move(message);
    if (done) done(claim);
}

// Tests everything that can be known locally before it sends a request, and each refusal has its
// own message. Exactly one of the two configs is searched, chosen by whether heroId is 0.
void ScreenProgression::Claim(int heroId, int pointId, TrackClaimDone done) {
    UIDataMgr* m = mirror();
    CheckPoint point;
    bool found = false;
    if (m && heroId == 0 && m->leagueConfigs) found = m->leagueConfigs->TryGetCheckPoint(pointId, point);
    if (m && heroId != 0 && m->masteryConfigs)
        found = m->masteryConfigs->TryGetCheckPoint(heroId, pointId, point);
    if (!found) return Refuse(done, "There is no such reward");
    if (point.isClamped) return Refuse(done, "This reward has already been claimed");
    if (!point.isUnlocked)
        return Refuse(done, fmt::format("Reach {0} trophies to unlock this reward", point.trophiesRequire));
    const Key key{heroId, pointId};
    // A second tap while the first claim is under way is refused; otherwise the same point would
    // be requested twice and the first done overwritten.
    if (pending_.count(key)) return Refuse(done, "This reward is being claimed");
    GSProgressionMgrAPI* api = GSProgressionMgrAPI::Of(world());
    if (!api) return Refuse(done, "Not connected to the server");

    // Recorded before the request goes out, so that an answer delivered during the call already
    // finds its entry. From here on done belongs to pending_.
    pending_[key] = Pending{world().time().time + kClaimTimeout, std::move(done)};
    Ref<ScreenProgression> self(this);
    // The server numbers points from 0.
    auto answered = [self, key](int statusCode, const GSProgressionRewardData& reward) {
        // Both kinds of request end in this one function. When the screen is gone the answer is
        // dropped without touching the mirror.
        if (!self) return;
        TrackClaim claim;
        claim.status = statusCode;
        claim.reward = reward;
        claim.kind = reward.GetRewardType();
        if (statusCode != 200) {
            claim.message =
                statusCode == 403 ? "This reward cannot be claimed" : "The server refused the claim";
            self->Tell(claim.message);
            self->Finish(key, std::move(claim));
            return;
        }
        self->ApplyGranted(key, std::move(claim));
    };
    if (heroId == 0) {
        // Point 5 of the track is sent as 4; ApplyGranted makes the same shift when it marks the
        // point.
        api->GetRewardOfLeagues(
            RequestGetRewardOfLeagues{pointId - 1},
            [answered](const ResponseGetRewardOfLeagues& r) { answered(r.statusCode, r.content); });
    } else {
        api->GetRewardOfMastery(
            RequestGetRewardOfMastery{heroId, pointId - 1},
            [answered](const ResponseGetRewardOfMastery& r) { answered(r.statusCode, r.content); });
    }
}

// Runs after the server granted the reward. The point is marked as taken first, so the redraw in
// Finish shows it as claimed; then the reward is handled by kind. Coins, gems and cards finish at
// once, while a box needs a second request and finishes in its reply.
void ScreenProgression::ApplyGranted(const Key& key, TrackClaim claim) {
    UIDataMgr* m = mirror();
    const auto [heroId, pointId] = key;
    if (m && heroId == 0 && m->leagueConfigs) m->leagueConfigs->AddGSData(GSCheckPointData{pointId - 1, 1});
    if (m && heroId != 0 && m->masteryConfigs) m->masteryConfigs->AddGSData(heroId, pointId - 1);
    claim.ok = true;
    claim.message = looks().RewardText(claim.reward.rewardTypeId, claim.reward.rewardValue);
    const int kind = claim.kind;
    if (kind == 3) {
        // The popup reads the cards before the reward, then they are added.
        if (UIManager* ui = manager.get(); ui && ui->FindPopupTemplate("PopupOpenHeroCard")) {
            // The cast gives null when the popup could not be shown or is of another type. The
            // cards are added below in either case.
            if (auto* popup = dynamic_cast<PopupOpenHeroCard*>(ui->ShowPopup("PopupOpenHeroCard"))) {
                popup->SetScreen(*this);
                popup->SetData(claim.reward);
            }
        }
        if (m) m->ApplyReward(claim.reward);
    } else if (kind == 1 || kind == 2) {
        if (m) m->ApplyReward(claim.reward);  // the top bar counts up from the mirror's event
    } else if (kind >= GSProgressionMgrAPI::kFirstBoxKind && kind <= GSProgressionMgrAPI::kLastBoxKind) {
        GSBoxMgrAPI* boxes = GSBoxMgrAPI::Of(world());
        // The point is already granted, so without the box service the claim still ends as a
        // success and just says that the box comes later.
        if (!boxes) {
            claim.message += " (opened at the next sign-in)";
        } else {
            Ref<ScreenProgression> self(this);
            const int boxId = claim.reward.rewardValue;
            // The box is announced now because opening it takes another round trip. The claim
            // stays in pending_ meanwhile, so the point cannot be claimed again.
            Tell(claim.message);
            boxes->OpenBox(RequestOpenBox::Plain(boxId), [self, key,
                                                          claim](const ResponseOpenBox& reply) mutable {
                if (!self) return;
                if (reply.statusCode == 200) {
                    UIDataMgr* mirror = self->mirror();
                    if (mirror) mirror->ApplyPlayerData(reply.playerData);
                    claim.boxOpened = true;
                    claim.box = reply.boxData;
                    // The text grows from the box's name, for example "Gold Box: +50 coins, +5
                    // cards"; the cards are left out when there are none.
                    claim.message = fmt::format("{0}: +{1} coins", claim.message, reply.boxData.coinReceived);
                    if (reply.boxData.cardNumReceived > 0)
                        claim.message += fmt::format(", +{0} cards", reply.boxData.cardNumReceived);
                    // The box-opening popup plays the rewards and hands them to the mirror when
                    // it closes; a lobby without it tells them in words.
                    UIManager* ui = self->manager.get();
                    if (!ui || !ui->ShowDataPopup<GSOpenBox>("PopupOpenBox", reply.boxData)) {
                        if (mirror) mirror->ApplyOpenedBox(reply.boxData);
                        self->Tell(claim.message);
                    }
                }
                // Reached for a failed opening too: the claim was granted, so it still ends with
                // ok set, but without boxOpened and the box contents.
                self->Finish(key, std::move(claim));
            });
            return;
        }
    }
    Tell(claim.message);
    Finish(key, std::move(claim));
}

// The common end of answered claims, granted or refused by the server. The entry is erased before
// done runs, so a callback may claim the same point again without being told that it is pending.
// The tabs are redrawn first, so callbacks find the rows up to date. If the entry has already
// timed out, done is empty and the remaining steps still run.
void ScreenProgression::Finish(const Key& key, TrackClaim claim) {
    TrackClaimDone done;
    if (auto it = pending_.find(key); it != pending_.end()) {
        done = std::move(it->second.done);
        pending_.erase(it);
    }
    RefreshTabs();
    if (AnalyticsManager* analytics = AnalyticsManager::Of(world()))
        analytics->LogEventClickFeature(key.first == 0 ? "CLICK_LEAGUE_BUTTON" : "CLICK_MASTERY_BUTTON");
    if (done) done(claim);
    OnClaimFinished.Invoke(key.first, claim);
}

// Gives up on claims whose deadline has come. A claim made at time 100 with a timeout of 10 would
// end in the first frame at 110 or later. Unlike Finish, this path neither redraws the tabs nor
// logs the click.
void ScreenProgression::Update() {
    if (pending_.empty()) return;
    const float now = world().time().time;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        // No answer: nothing was applied, so the point stays claimable.
        TrackClaimDone done = std::move(it->second.done);
        // The hero id and done are taken out first because erase destroys the entry; erase also
        // returns the next position, which is why the loop header does not advance.
        const int heroId = it->first.first;
        it = pending_.erase(it);
        TrackClaim claim;
        claim.message = "The server did not answer; try again";
        Tell(claim.message);
        if (done) done(claim);
        OnClaimFinished.Invoke(heroId, claim);
    }
}

}  // namespace kestrel
