/*
 * Runs the hero screen, from its widgets to hero browsing, selection and upgrades. Build creates
 * the widgets, OnInitiate then loads the heroes and subscribes the handlers, and OnShow picks the
 * hero to start with. Portraits, arrows and OnShow go through ShowHero, which stores the current
 * hero and raises OnHeroChange; the stats tab and the screen both redraw from that event. An
 * upgrade is checked locally, sent to the backend, applied to the account mirror and then
 * announced by a success or failure event. The pending flag allows one upgrade request at a time
 * and also disables the stats tab's button.
 */
#include "lobby/heroes/ScreenCharacter.h"

#include "data/HeroesDataConfig.h"
#include "foundation/EnumNames.h"
#include "gameserver/GSRequest.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/framework/UITabMgr.h"
#include "lobby/heroes/HeroStatItems.h"
#include "lobby/home/HeroSelection.h"
#include "lobby/home/LobbyLinks.h"
#include "lobby/home/ScreenHome.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "platform/visual/Camera.h"
#include "services/AnalyticsManager.h"
#include "showcase/UIHeroModel.h"
#include "showcase/UIHeroModels.h"

#include <fmt/format.h>

#include <algorithm>

namespace kestrel {

namespace {
constexpr Color kPanel{0.06f, 0.08f, 0.14f, 0.82f};
constexpr Color kNav{0.2f, 0.28f, 0.48f, 1};
constexpr Color kGreen{0.2f, 0.72f, 0.35f, 1};
constexpr Color kGold{1, 0.78f, 0.2f, 1};
constexpr Color kFrame{0.3f, 0.34f, 0.45f, 1};
constexpr Color kFrameHighlight{1, 0.85f, 0.2f, 1};
// The camera turns a little to the right so the model stands in the hero area left of the board
// (its centre 200 of the 1280 reference units left of the middle, at a 33 degree field of view).
constexpr float kCameraYaw = 9.3f;

// The result may be null when no mirror is registered, so the callers here test it before use.
UIDataMgr* Mirror(World& world) {
    return LobbyLinks::Registered<UIDataMgr>(world);
}

// Zero is not a server code here: UpgradeButton passes it when there is no backend client. A code
// without its own text is printed, so 500 reads "The upgrade was refused (500)".
std::string Refusal(int status) {
    switch (status) {
        case 402:
            return "Not enough coins or hero cards for this upgrade";
        case 403:
            return "This hero cannot be upgraded";
        case 410:
            return "This hero is already at its highest level";
        case 0:
            return "The upgrade could not reach the server. Please try again";
        default:
            return fmt::format("The upgrade was refused ({0})", status);
    }
}
}  // namespace

// --- portraits

void UICharacterSelectItem::SetHighlighted(bool on) {
    // The flag is more than a display state: the portrait's click handler reads it to ignore a
    // click on the hero already chosen.
    IsHighlighted = on;
    if (Image* f = frame.get()) f->SetColor(on ? kFrameHighlight : kFrame);
}

// Creates the portraits, all at the same position and with the lock showing. Refresh has to run
// afterwards to lay them out and hide the locks of unlocked heroes.
void UICharacterSelect::Init(const std::vector<std::shared_ptr<HeroDataModel>>& heroes) {
    using namespace UIKit;
    RectTransform& parent = RectTransform::Of(gameObject());
    for (const auto& hero : heroes) {
        if (!hero || !hero->HasLocalData()) continue;
        // The first record of a hero type wins. OnInitiate applies the same rule to its own map,
        // so the portrait and the screen use the same model.
        if (dicUICharacterSelectItems.count(hero->heroType)) {
            Log::Warning("Duplicated character select item {0}", ToString(hero->heroType));
            continue;
        }
        RectTransform& rt =
            Child(parent, "Item" + ToString(hero->heroType), {0, 0.5f}, {0, 0}, {kItemWidth - 8, 88});
        UICharacterSelectItem& item = rt.gameObject().AddComponent<UICharacterSelectItem>();
        item.frame = AddImage(rt, kFrame, "", true);
        item.avatar = AddImage(Child(rt, "Avatar", {0.5f, 0.5f}, {0, 0}, {76, 76}), Color::White(),
                               hero->Avatar().key, false);
        item.avatar->preserveAspect = true;
        RectTransform& lock = Child(rt, "Lock", {1, 0}, {-4, 4}, {28, 28});
        AddImage(lock, Color{0.1f, 0.1f, 0.12f, 0.9f}, "lobby/lock", false);
        item.lockIcon = &lock.gameObject();
        Button& button = rt.gameObject().AddComponent<Button>();
        item.btnSelect = button;
        item.heroType = hero->heroType;
        item.HeroData = hero;
        Ref<UICharacterSelect> self(this);
        const HeroType type = hero->heroType;
        // The handler keeps the hero type and looks the item up on each click, instead of holding
        // a reference to a widget that may be gone by then.
        button.onClick.Add([self, type] {
            UICharacterSelect* s = self.get();
            if (!s) return;
            auto it = s->dicUICharacterSelectItems.find(type);
            if (it == s->dicUICharacterSelectItems.end() || !it->second || it->second->IsHighlighted) return;
            // The highlight is not moved here. ShowHero calls back into Select, so portraits and
            // arrows change it by the same path.
            if (ScreenCharacter* screen = s->screenCharacter.get()) screen->ShowHero(type);
        });
        // Items go into both containers: Order walks the array, while Refresh and Select look up
        // by type. An item added to the array alone would make the at call in Refresh throw.
        arrUICharacterSelectItems.emplace_back(item);
        dicUICharacterSelectItems.emplace(type, Ref<UICharacterSelectItem>(&item));
    }
}

// Lists unlocked heroes first, and within each group sorts by the numeric hero type. With types 1
// and 3 locked and 2 and 5 unlocked, the order is 2, 5, 1, 3.
std::vector<HeroType> UICharacterSelect::Order() const {
    std::vector<UICharacterSelectItem*> items;
    for (const auto& item : arrUICharacterSelectItems)
        if (item) items.push_back(item.get());
    // The cast is needed because this method is const while world() is not; the world is used just
    // for the unlock tests below.
    World& w = const_cast<UICharacterSelect*>(this)->world();
    std::stable_sort(items.begin(), items.end(), [&w](UICharacterSelectItem* a, UICharacterSelectItem* b) {
        const bool ua = a->HeroData->IsUnlock(w), ub = b->HeroData->IsUnlock(w);
        if (ua != ub) return ua;
        return static_cast<int>(a->heroType) < static_cast<int>(b->heroType);
    });
    std::vector<HeroType> order;
    for (UICharacterSelectItem* item : items) order.push_back(item->heroType);
    return order;
}

void UICharacterSelect::Refresh() {
    int position = 0;
    for (HeroType type : Order()) {
        UICharacterSelectItem& item = *dicUICharacterSelectItems.at(type);
        // An item is kItemWidth - 8 wide and the step is kItemWidth, which leaves 8 units between
        // neighbours.
        RectTransform::Of(item.gameObject()).SetAnchoredPosition({8 + float(position++) * kItemWidth, 0});
        if (GameObject* lock = item.lockIcon.get()) lock->SetActive(!item.HeroData->IsUnlock(world()));
    }
}

// Moves the highlight from the previous portrait to the new one. Clearing comes before setting, so
// choosing the same hero again still ends with its portrait highlighted. A type without a portrait
// is stored but highlights nothing.
void UICharacterSelect::Select(HeroType type) {
    if (auto it = dicUICharacterSelectItems.find(SelectHeroType);
        it != dicUICharacterSelectItems.end() && it->second)
        it->second->SetHighlighted(false);
    SelectHeroType = type;
    if (auto it = dicUICharacterSelectItems.find(type); it != dicUICharacterSelectItems.end() && it->second)
        it->second->SetHighlighted(true);
}

// --- tabs

void UIScreenCharacterTabButton::IsSelected(bool selected) {
    UITabButton::IsSelected(selected);
    if (GameObject* g = selectedTab.get()) g->SetActive(selected);
    if (GameObject* g = normalTab.get()) g->SetActive(!selected);
}

void UIScreenCharacterTabContent::OnShowTab() {
    gameObject().SetActive(true);
}

void UIScreenCharacterTabContent::OnHideTab() {
    gameObject().SetActive(false);
}

// Connects the tab to the screen's events and wires its buttons. The screen calls this from its
// guarded OnInitiate; a second call would add the handlers twice, and one click would then toggle
// a detail open and shut again.
void UIScreenCharacterTabStatsContent::OnInit(ScreenCharacter& screen) {
    UIScreenCharacterTabContent::OnInit(screen);
    Ref<UIScreenCharacterTabStatsContent> self(this);
    // All three events lead to the same redraw, so the price, the level and the button are
    // recomputed after an upgrade answer just as after a change of hero.
    for (auto* event : {&screen.OnHeroChange, &screen.OnHeroUpgradeSuccess, &screen.OnHeroUpgradeFail})
        event->Add([self](const std::shared_ptr<HeroDataModel>& hero) {
            if (UIScreenCharacterTabStatsContent* s = self.get()) s->OnHeroChange(hero);
        });
    if (Button* b = btnStatBackground.get())
        b->onClick.Add([self] {
            if (self) self->CloseDetails();
        });
    for (auto& item : statItems) {
        if (!item) continue;
        item->OnShowStatDetailEvent.Add([self](UIStatItem&) {
            if (!self) return;
            // CloseDetails also hides the background button, so that button has to be activated
            // after the call. In the reverse order it would stay hidden and a click beside the
            // detail could not close it.
            self->CloseDetails();
            if (Button* b = self->btnStatBackground.get()) b->gameObject().SetActive(true);
        });
        item->OnHideStatDetailEvent.Add([self](UIStatItem&) {
            if (self && self->btnStatBackground) self->btnStatBackground->gameObject().SetActive(false);
        });
        Ref<UIStatItem> it(item.get());
        if (Button* b = item->btnStatDetail.get())
            b->onClick.Add([it] {
                if (it) it->ToggleDetail();
            });
    }
    if (Button* b = btnUpgrade.get())
        b->onClick.Add([self] {
            // Uses UpgradeButton and not Upgrade, because the former shows a message when coins or
            // cards are short.
            if (self && self->screenCharacter) self->screenCharacter->UpgradeButton();
        });
}

void UIScreenCharacterTabStatsContent::CloseDetails() {
    for (auto& item : statItems)
        if (item) item->CloseDetail();
    if (Button* b = btnStatBackground.get()) b->gameObject().SetActive(false);
}

// Coins and cards are deliberately absent from this test. With 40 coins and a price of 100 the
// button stays pressable, and the press answers with the message about missing coins.
bool UIScreenCharacterTabStatsContent::UpgradeEnabled() const {
    const ScreenCharacter* screen = screenCharacter.get();
    return cachedHeroData && check.unlocked && !check.atTop && !(screen && screen->upgradePending());
}

void UIScreenCharacterTabStatsContent::RefreshUpgradeButton() {
    if (Button* b = btnUpgrade.get()) {
        // A locked hero hides the button altogether, whereas the top level or a pending request
        // leaves it visible but not pressable.
        b->gameObject().SetActive(cachedHeroData && check.unlocked);
        b->interactable = UpgradeEnabled();
    }
}

// Redraws the tab for the given hero and recomputes the stored check that UpgradeEnabled relies
// on. A null hero clears the cached one and leaves the widgets as they were.
void UIScreenCharacterTabStatsContent::OnHeroChange(const std::shared_ptr<HeroDataModel>& hero) {
    cachedHeroData = hero;
    if (!hero) return;
    World& w = world();
    UIDataMgr* mirror = Mirror(w);
    const bool unlocked = hero->IsUnlock(w);
    if (GameObject* g = unlockUI.get()) g->SetActive(unlocked);
    if (GameObject* g = lockUI.get()) g->SetActive(!unlocked);
    const int coins = mirror && mirror->UserData() ? mirror->UserData()->coin : 0;
    // Without a mirror or a price table the default check is used. Its unlocked flag is false, so
    // the upgrade button is hidden even for a hero the player owns.
    check = mirror && mirror->heroesUpgradeConfig
                ? HeroUpgradeCheck::Of(*hero, unlocked, coins, *mirror->heroesUpgradeConfig)
                : HeroUpgradeCheck{};
    if (!mirror || !mirror->heroesUpgradeConfig) check.unlocked = false;
    RefreshUpgradeButton();
    // A locked hero keeps the old price and stat figures in the widgets, which is harmless to the
    // display because the list under unlockUI and the upgrade button are inactive.
    if (!unlocked) return;
    if (Text* t = tmpCoin.get()) t->SetText(fmt::format("{0}", check.next.CoinRequired));
    if (Text* t = tmpUpgradeLevel.get())
        t->SetText(check.atTop ? std::string(MAX_LEVEL_FORMAT)
                               : fmt::format(fmt::runtime(UPGRADE_LEVEL_FORMAT), check.next.Level));
    CloseDetails();
    // The stat items receive the strict test, with coins and cards included, unlike the button,
    // which uses UpgradeEnabled.
    for (auto& item : statItems)
        if (item) item->OnInit(*hero, check.CanUpgrade());
}

// --- screen

ScreenCharacter& ScreenCharacter::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "ScreenCharacter");

    Button& back = AddButton(Child(root, "BtnBack", {0, 1}, {24, -96}, {130, 60}), "< Back", kNav, 28);

    // The hero: the model stands in the scene behind the screen, at its centre.
    RectTransform& hero = Child(root, "Hero", {0.5f, 0.5f}, {-200, 20}, {560, 420});
    Button& prev = AddButton(Child(hero, "BtnPrev", {0, 0.5f}, {0, 0}, {70, 90}), "<", kNav, 44);
    Button& next = AddButton(Child(hero, "BtnNext", {1, 0.5f}, {0, 0}, {70, 90}), ">", kNav, 44);
    Text& name = AddText(Child(hero, "HeroName", {0.5f, 1}, {0, 56}, {360, 44}), "", 36);
    RectTransform& cardAndLevel = Child(hero, "CardAndLevel", {0.5f, 0}, {0, 70}, {360, 46});
    Text& level = AddText(Child(cardAndLevel, "Level", {0, 0.5f}, {0, 0}, {80, 44}), "", 28, kGold);
    RectTransform& bar = Child(cardAndLevel, "CardBar", {0, 0.5f}, {90, 0}, {270, 34});
    AddImage(bar, Color{0.1f, 0.1f, 0.16f, 0.9f}, "", false);
    Image& fill = AddImage(Stretch(bar, "Fill", 3), kGreen, "", false);
    // The horizontal fill from the left makes the fill amount a share of the width: 0.25 shows the
    // left quarter of the bar.
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = Image::Left;
    Text& cards = AddText(Stretch(bar, "Text"), "", 22);
    RectTransform& full = Child(bar, "Full", {1, 0.5f}, {30, 0}, {26, 34});
    AddText(full, "^", 30, kGold);
    Button& select = AddButton(Child(hero, "BtnSelect", {0.5f, 0}, {0, 0}, {220, 62}), "SELECT", kGreen, 30);

    // The board: tabs over the stats page.
    RectTransform& board = Child(root, "Board", {1, 0.5f}, {-20, 10}, {500, 560});
    AddImage(board, kPanel, "", true);
    RectTransform& tabs = Child(board, "Tabs", {0.5f, 1}, {0, -8}, {480, 50});
    // Builds one tab button with a plate for each state. Its id must equal the tabId of the page
    // it opens: 0 for the stats and 1 for the skins.
    auto tab = [&tabs](const std::string& label, float x, std::uint8_t id) -> UIScreenCharacterTabButton& {
        RectTransform& rt = Child(tabs, "Tab" + label, {0, 0.5f}, {x, 0}, {230, 46});
        RectTransform& normal = Stretch(rt, "Normal");
        AddImage(normal, kNav, "", false);
        RectTransform& chosen = Stretch(rt, "Selected");
        AddImage(chosen, kGold, "", false);
        chosen.gameObject().SetActive(false);  // until the tab manager selects it
        AddText(Stretch(rt, "Text"), label, 24);
        Button& b = rt.gameObject().AddComponent<Button>();
        UIScreenCharacterTabButton& t = rt.gameObject().AddComponent<UIScreenCharacterTabButton>();
        t.tabId = id;
        t.button = b;
        t.normalTab = &normal.gameObject();
        t.selectedTab = &chosen.gameObject();
        return t;
    };
    UIScreenCharacterTabButton& statsButton = tab("Stats", 0, 0);
    // The first tab spans 0 to 230 and this one 250 to 480, which fills the 480 wide strip with a
    // gap of 20.
    UIScreenCharacterTabButton& skinsButton = tab("Skins", 250, 1);

    RectTransform& statsPage = Child(board, "Stats", {0.5f, 1}, {0, -66}, {480, 486});
    UIScreenCharacterTabStatsContent& stats =
        statsPage.gameObject().AddComponent<UIScreenCharacterTabStatsContent>();
    stats.tabId = 0;
    RectTransform& unlock = Stretch(statsPage, "Unlocked");
    RectTransform& lock = Stretch(statsPage, "Locked");
    AddText(Child(lock, "Text", {0.5f, 0.5f}, {0, 0}, {440, 80}), "LOCKED\nFIND THIS HERO IN BOXES", 28);
    RectTransform& list = Child(unlock, "List", {0, 1}, {10, 0}, {460, 400});
    // Stretched over the whole screen root so that a click beside an open detail lands on it; the
    // stats tab's OnInit wires that click to CloseDetails.
    Button& catcher = AddButton(Stretch(root, "DetailCatcher"), "", Color{0, 0, 0, 0.35f});
    // The panel hangs on the screen root and not on the stats page, so hiding the page does not
    // hide it. OnHide therefore closes the details itself.
    RectTransform& details = Child(root, "Details", {1, 0.5f}, {-540, 10 + 243 - 66}, {440, 486});
    const StatItemKind kinds[] = {StatItemKind::Skill,   StatItemKind::Health,  StatItemKind::Damage,
                                  StatItemKind::Speed,   StatItemKind::Range,   StatItemKind::Bomb,
                                  StatItemKind::LongGun, StatItemKind::Shortgun};
    // The index gives BuildStatItem the item's place in the order above. The loop bound is written
    // out, so it has to change together with the array of kinds.
    for (int i = 0; i < 8; ++i) stats.statItems.emplace_back(BuildStatItem(list, details, kinds[i], i));
    catcher.gameObject().SetActive(false);
    RectTransform& upgradeArea = Child(statsPage, "UpgradeArea", {0.5f, 0}, {0, 6}, {460, 66});
    Button& upgrade = AddButton(upgradeArea, "", kGreen, 22);
    Text& upgradeLevel = AddText(Child(upgradeArea, "Level", {0, 0.5f}, {10, 0}, {320, 60}), "", 22);
    Text& coin = AddText(Child(upgradeArea, "Coin", {1, 0.5f}, {-10, 0}, {120, 60}), "0", 28, kGold);
    stats.lockUI = &lock.gameObject();
    stats.unlockUI = &unlock.gameObject();
    stats.btnUpgrade = upgrade;
    stats.tmpUpgradeLevel = upgradeLevel;
    stats.tmpCoin = coin;
    stats.btnStatBackground = catcher;

    RectTransform& skinsPage = Child(board, "Skins", {0.5f, 1}, {0, -66}, {480, 486});
    UIScreenCharacterTabSkinsContent& skins =
        skinsPage.gameObject().AddComponent<UIScreenCharacterTabSkinsContent>();
    skins.tabId = 1;
    AddText(Child(skinsPage, "Text", {0.5f, 0.5f}, {0, 0}, {440, 60}), "SKINS ARE COMING", 26);
    skinsPage.gameObject().SetActive(false);

    UITabMgr& tabMgr = board.gameObject().AddComponent<UITabMgr>();
    tabMgr.tabDefault = 0;
    // Buttons and pages are listed in the same order as their ids, and the default tab 0 is the
    // stats page.
    tabMgr.tabButtons = {Ref<UITabButton>(&statsButton), Ref<UITabButton>(&skinsButton)};
    tabMgr.tabContents = {Ref<UITabContent>(&stats), Ref<UITabContent>(&skins)};

    // The portraits.
    RectTransform& portraits = Child(root, "Portraits", {0, 0}, {20, 14}, {720, 100});
    AddImage(portraits, kPanel, "", false);
    UICharacterSelect& characterSelect = portraits.gameObject().AddComponent<UICharacterSelect>();

    ScreenCharacter& screen = root.gameObject().AddComponent<ScreenCharacter>();
    screen.btnBack = back;
    screen.btnPrev = prev;
    screen.btnNext = next;
    screen.btnSelect = select;
    screen.uiHeroCardAndLevel = &cardAndLevel.gameObject();
    screen.tmpHeroLevel = level;
    screen.tmpHeroCard = cards;
    screen.txtHeroName = name;
    screen.imgHeroCard = fill;
    screen.imgHeroCardFull = &full.gameObject();
    screen.characterSelect = characterSelect;
    screen.statsTab = stats;
    screen.rtHero = hero;
    // Portrait clicks reach ShowHero through this back reference; without it they would do
    // nothing.
    characterSelect.screenCharacter = screen;

    // The click handlers share this Ref and test it, so a click that arrives after the screen is
    // destroyed is ignored.
    Ref<ScreenCharacter> self(&screen);
    back.onClick.Add([self] {
        if (self) self->Back();
    });
    prev.onClick.Add([self] {
        if (self) self->Prev();
    });
    next.onClick.Add([self] {
        if (self) self->Next();
    });
    select.onClick.Add([self] {
        if (self) self->SelectCurrent();
    });
    return screen;
}

void ScreenCharacter::OnInitiate(UIManager& owner) {
    // The handlers below are added without ever being removed, so a second pass would run each of
    // them twice per event.
    if (isInitiate) return;
    ScreenBase::OnInitiate(owner);
    UIDataMgr* mirror = Mirror(world());
    const HeroesDataConfig* heroes = mirror ? mirror->heroesData.get() : nullptr;
    if (heroes) {
        int index = 0;
        for (const auto& hero : heroes->heroesData) {
            if (!hero || !hero->HasLocalData() || dictionaryHeroDataModel.count(hero->heroType)) continue;
            // The index advances only for an accepted hero. That keeps the keys running from 0
            // without gaps, which the wrap-around in Next and Prev depends on.
            dictionaryHeroTypeByIndex[index++] = hero->heroType;
            dictionaryHeroDataModel[hero->heroType] = hero;
        }
        if (UICharacterSelect* list = characterSelect.get()) list->Init(heroes->heroesData);
    }
    if (auto* stats = statsTab.get()) stats->OnInit(*this);
    Ref<ScreenCharacter> self(this);
    OnHeroChange.Add([self](const std::shared_ptr<HeroDataModel>& hero) {
        if (self) self->HandleHeroChange(hero);
    });
    OnHeroUpgradeSuccess.Add([self](const std::shared_ptr<HeroDataModel>& hero) {
        if (!self) return;
        if (UIHeroModel* model = self->curHero.get()) model->Hightlight();
        self->HandleHeroChange(hero);
    });
    OnHeroUpgradeFail.Add([self](const std::shared_ptr<HeroDataModel>& hero) {
        if (self) self->HandleHeroChange(hero);
    });
    // The account changes elsewhere too (a sign-in, a box, the top bar's purchases): what is
    // shown follows the mirror.
    if (mirror) {
        mirror->userDataChanged.Add([self](const GSUserData&) {
            // A hidden screen can skip the change, because OnShow raises one of its own through
            // ShowHero.
            if (self && self->IsShown()) self->RaiseChange();
        });
    }
    // A selection refused after this screen went home may come back while it is shown again.
    HeroSelection::Ensure(world()).reverted.Add([self](std::uint8_t) {
        if (self && self->IsShown()) self->RaiseChange();
    });
}

void ScreenCharacter::OnShow() {
    ScreenBase::OnShow();
    UIDataMgr* mirror = Mirror(world());
    const GSUserData* account = mirror ? mirror->UserData().get() : nullptr;
    // Heroes may have been unlocked while the screen was hidden, which changes both the order of
    // the portraits and their lock icons.
    if (UICharacterSelect* list = characterSelect.get()) list->Refresh();
    HeroType selected = account ? static_cast<HeroType>(account->heroSelectedId) : HeroType::None;
    // Falls back to the first loaded hero when there is no account or its selected hero was not
    // loaded. With no heroes at all, ShowHero below returns false and raises nothing.
    if (!dictionaryHeroDataModel.count(selected) && !dictionaryHeroTypeByIndex.empty())
        selected = dictionaryHeroTypeByIndex.begin()->second;
    if (UIHeroModels* models = UIHeroModels::Of(world())) models->Show();
    ShowHero(selected);
    if (UIManager* m = manager.get()) m->ShowPerspectiveCamera();
    if (Camera* camera = Camera::Main(world())) {
        TweenSystem& tweens = TweenSystem::Of(world());
        Transform& t = camera->transform();
        // Turns and zooms the camera over the same half second. The lambdas hold the camera and
        // its transform directly, so SetLink ties both tweens to the camera's lifetime.
        tweens
            .To<glm::vec3>([&t] { return t.localEulerAngles(); },
                           [&t](glm::vec3 e) { t.SetLocalEulerAngles(e); }, glm::vec3(5, kCameraYaw, 0), 0.5f)
            .SetLink(Ref<Camera>(camera));
        tweens
            .To<float>([camera] { return camera->fieldOfView; },
                       [camera](float f) { camera->fieldOfView = f; }, 33.0f, 0.5f)
            .SetLink(Ref<Camera>(camera));
    }
}

void ScreenCharacter::OnHide() {
    ScreenBase::OnHide();
    if (auto* stats = statsTab.get()) stats->CloseDetails();
    if (UIHeroModels* models = UIHeroModels::Of(world())) {
        // The model is handed back while curHero still refers to it. The reference is cleared at
        // the end, so the next ReplaceModel sees no model and spawns a new one.
        if (UIHeroModel* model = curHero.get()) models->DespawnHero(model->gameObject());
        models->Hide();
    }
    curHero = Ref<UIHeroModel>();
}

std::shared_ptr<HeroDataModel> ScreenCharacter::CurrentHero() const {
    auto it = dictionaryHeroDataModel.find(curHeroType);
    return it == dictionaryHeroDataModel.end() ? nullptr : it->second;
}

bool ScreenCharacter::CurrentUnlocked() const {
    std::shared_ptr<HeroDataModel> hero = CurrentHero();
    return hero && hero->IsUnlock(const_cast<ScreenCharacter*>(this)->world());
}

// Makes a hero current and announces it. An unknown type returns false before any state changes.
// The type has to be stored before RaiseChange, which reads the current hero from it.
bool ScreenCharacter::ShowHero(HeroType type) {
    if (!dictionaryHeroDataModel.count(type)) return false;
    // Finds the index of the type, so that the arrows continue from a hero picked by its portrait.
    for (const auto& [index, t] : dictionaryHeroTypeByIndex)
        if (t == type) curCharacterIndex = index;
    curHeroType = type;
    if (UICharacterSelect* list = characterSelect.get()) list->Select(type);
    RaiseChange();
    return true;
}

// Also serves as a plain redraw: handlers run again for the same hero when the account changes or
// a selection is reverted.
void ScreenCharacter::RaiseChange() {
    if (std::shared_ptr<HeroDataModel> hero = CurrentHero()) OnHeroChange.Invoke(hero);
}

void ScreenCharacter::Next() {
    const int n = int(dictionaryHeroTypeByIndex.size());
    if (n == 0) return;
    // Wraps at the end: with 3 heroes, index 2 leads to 0. The arrows follow the order of the hero
    // config, not the portraits' order with unlocked heroes first.
    ShowHero(dictionaryHeroTypeByIndex[(curCharacterIndex + 1) % n]);
}

void ScreenCharacter::Prev() {
    const int n = int(dictionaryHeroTypeByIndex.size());
    if (n == 0) return;
    // Adding n keeps the value from going negative, since -1 % 3 is -1 in C++. With 3 heroes,
    // index 0 leads to (0 - 1 + 3) % 3 = 2.
    ShowHero(dictionaryHeroTypeByIndex[(curCharacterIndex - 1 + n) % n]);
}

void ScreenCharacter::HandleHeroChange(const std::shared_ptr<HeroDataModel>& hero) {
    if (!hero) return;
    World& w = world();
    UIDataMgr* mirror = Mirror(w);
    const bool unlocked = hero->IsUnlock(w);
    HeroUpgradeCheck check;
    if (mirror && mirror->heroesUpgradeConfig)
        check = HeroUpgradeCheck::Of(*hero, unlocked, 0, *mirror->heroesUpgradeConfig);
    const int cards = hero->gsData->heroCard;
    const float fillAmount = check.CardFill(cards);
    // The text is not capped like the bar: 45 cards of 40 read "45/40" over a full bar with the
    // arrow, while 30 of 40 fill 0.75 and show none.
    if (Text* t = tmpHeroCard.get()) t->SetText(check.CardText(cards));
    if (Image* bar = imgHeroCard.get()) bar->SetFillAmount(fillAmount);
    // The "ready to upgrade" arrow: a full bar below the top level.
    if (GameObject* g = imgHeroCardFull.get()) g->SetActive(fillAmount >= 1.0f && !check.atTop);
    if (Text* t = tmpHeroLevel.get()) t->SetText(fmt::format(fmt::runtime(HERO_LEVEL_FORMAT), hero->Level()));
    if (Text* t = txtHeroName.get()) t->SetText(ToString(hero->heroType));
    // A locked hero still gets its model, and the flag tells the model which state to take. The
    // select button and the card bar are hidden for it below.
    ReplaceModel(hero, unlocked);
    if (Button* b = btnSelect.get()) b->gameObject().SetActive(unlocked);
    if (GameObject* g = uiHeroCardAndLevel.get()) g->SetActive(unlocked);
}

void ScreenCharacter::ReplaceModel(const std::shared_ptr<HeroDataModel>& hero, bool unlocked) {
    UIHeroModels* models = UIHeroModels::Of(world());
    // Events can arrive after the screen is hidden, for example the answer to an upgrade. Spawning
    // then would bring back a model that OnHide has just removed.
    if (!models || !IsShown()) return;
    models->Show();
    UIHeroModel* model = curHero.get();
    // The same hero keeps its model, so a change of coins or cards does not respawn it; OnInit
    // below still runs, as the unlock state may have changed.
    if (!model || model->heroType != hero->heroType) {
        if (model) models->DespawnHero(model->gameObject());
        curHero = models->SpawnHero(hero->heroType);
        model = curHero.get();
    }
    if (model) model->OnInit(unlocked);
}

void ScreenCharacter::LateUpdate() {
    UIHeroModel* model = curHero.get();
    if (!model || !model->gameObject().activeInHierarchy()) return;
    // Puts the model's own scale back to 1 on each call, so a scale set on it elsewhere does not
    // last.
    model->transform().SetLocalScale(glm::vec3(1.0f));
}

// Selects the current hero and returns to the home screen. For a missing or locked hero it reports
// failure to the callback and stays here.
void ScreenCharacter::SelectCurrent(std::function<void(bool ok, std::uint8_t selected)> done) {
    std::shared_ptr<HeroDataModel> hero = CurrentHero();
    if (!hero || !CurrentUnlocked()) {
        if (done) done(false, 0);
        return;
    }
    const auto heroId = static_cast<std::uint8_t>(hero->heroType);
    // The screen goes home without waiting for the outcome. If the selection is refused later, the
    // reverted handler from OnInitiate redraws this screen, provided it is shown again.
    HeroSelection::Ensure(world()).Select(heroId, std::move(done));
    if (AnalyticsManager* analytics = LobbyLinks::Registered<AnalyticsManager>(world()))
        analytics->LogEventHeroSelected(hero->heroType);
    Back();
}

// Adds messages to the results that Upgrade decides locally. Locked, AtTop and Pending stay
// silent, as the button is hidden or disabled in those states; a refusal by the server gets its
// message in the reply handler.
ScreenCharacter::UpgradeResult ScreenCharacter::UpgradeButton(UpgradeDone done) {
    const UpgradeResult result = Upgrade(std::move(done));
    if (result == UpgradeResult::NoCoin) DialogManager::Ensure(world()).Toast(NO_COIN);
    if (result == UpgradeResult::NoCard) DialogManager::Ensure(world()).Toast(NO_CARD);
    if (result == UpgradeResult::Offline) DialogManager::Ensure(world()).Toast(Refusal(0));
    return result;
}

// Checks the upgrade and sends it if nothing stands against it. The callback runs only after Sent,
// and then only if the screen still exists when the reply arrives; the other results are reported
// by the return value alone.
ScreenCharacter::UpgradeResult ScreenCharacter::Upgrade(UpgradeDone done) {
    if (upgradePending_) return UpgradeResult::Pending;
    std::shared_ptr<HeroDataModel> hero = CurrentHero();
    UIDataMgr* mirror = Mirror(world());
    if (!hero || !mirror || !mirror->heroesUpgradeConfig || !mirror->UserData() || !CurrentUnlocked())
        return UpgradeResult::Locked;
    // Computed afresh from the mirror, since the balance may have moved since the tab was drawn.
    // The unlocked argument is true because the line above has returned otherwise. A hero short of
    // both coins and cards gives NoCoin.
    const HeroUpgradeCheck check =
        HeroUpgradeCheck::Of(*hero, true, mirror->UserData()->coin, *mirror->heroesUpgradeConfig);
    if (check.atTop) return UpgradeResult::AtTop;
    if (!check.hasCoin) return UpgradeResult::NoCoin;
    if (!check.hasHeroCard) return UpgradeResult::NoCard;
    IBackendClient* client = GSRequest::Client(world());
    if (!client) return UpgradeResult::Offline;

    // Set before the request goes out, so a reply delivered during the call can clear it. Setting
    // it afterwards would leave the button blocked in that case.
    upgradePending_ = true;
    if (auto* stats = statsTab.get()) stats->RefreshUpgradeButton();
    Ref<ScreenCharacter> self(this);
    const int heroId = static_cast<int>(hero->heroType);
    client->LogEvent("UPGRADE_HERO", {{"heroId", heroId}},
                     [self, hero, done = std::move(done)](const BackendReply& reply) {
                         ScreenCharacter* s = self.get();
                         if (!s) return;
                         // Cleared before the events below, since the stats tab reads it while
                         // redrawing its button.
                         s->upgradePending_ = false;
                         ResponseUpgradeHero answer;
                         if (reply.HasErrors()) {
                             Log::Error("Error {0}", reply.JSONString());
                         } else if (auto parsed = GSRequest::ParseResponse<ResponseUpgradeHero>(reply)) {
                             answer = *parsed;
                         }
                         World& w = s->world();
                         // Success needs both the 200 code and a record of the requested hero. A
                         // 200 carrying another hero counts as a failure and is not applied to the
                         // mirror.
                         const bool ok = answer.statusCode == 200 &&
                                         answer.heroData.HeroTypeId() == static_cast<int>(hero->heroType);
                         if (ok) {
                             // The mirror is updated before the event because the handlers read
                             // the coins from it and the new price depends on the hero's level.
                             if (UIDataMgr* m = Mirror(w)) m->ApplyUpgrade(answer);
                             s->OnHeroUpgradeSuccess.Invoke(hero);
                             if (AnalyticsManager* analytics = LobbyLinks::Registered<AnalyticsManager>(w))
                                 analytics->LogEventUpgradeHero(hero->heroType, hero->Level());
                         } else {
                             DialogManager::Ensure(w).Toast(Refusal(answer.statusCode));
                             // A failure redraws the screen too, and the mirror is left untouched
                             // by this branch.
                             s->OnHeroUpgradeFail.Invoke(hero);
                         }
                         if (auto* stats = s->statsTab.get()) stats->RefreshUpgradeButton();
                         // Runs last, so the caller finds the pending flag cleared and the widgets
                         // already redrawn.
                         if (done) done(ok, answer);
                     });
    return UpgradeResult::Sent;
}

void ScreenCharacter::Back() {
    // The current hero is not reset on leaving; the next OnShow chooses again from the account's
    // selection.
    if (UIManager* m = manager.get()) m->ShowScreen<ScreenHome>();
}

}  // namespace kestrel
