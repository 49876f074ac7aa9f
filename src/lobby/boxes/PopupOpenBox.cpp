/*
 * Plays an opened box in stages: the closed box waits for a tap and breaks, the rewards come up
 * one card at a time, and a summary with a Back button ends it. Build lays out the layers and
 * cards once, and SetData refills them for each box. Presses and Update move stage_ forward while
 * Advance walks the reward queue; a press that does not fit the stage is refused. OnHide brings
 * the lobby back, gives the contents to the account mirror and then calls onHidden.
 */
#include "lobby/boxes/PopupOpenBox.h"

#include "data/HeroesDataConfig.h"
#include "foundation/AudioType.h"
#include "foundation/EnumNames.h"
#include "foundation/HeroType.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/boxes/UIBoxModel.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyLinks.h"
#include "lobby/home/UITopBarMgr.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"
#include "services/AudioManager.h"
#include "showcase/ModelStage.h"
#include "showcase/UIHeroModel.h"
#include "showcase/UIHeroModels.h"

#include <fmt/format.h>

#include <algorithm>

namespace kestrel {

namespace {
constexpr Color kDim{0.02f, 0.03f, 0.08f, 0.92f};
constexpr Color kCard{0.14f, 0.18f, 0.32f, 1};
constexpr Color kGold{1, 0.82f, 0.25f, 1};
constexpr float kChipWidth = 230;  // a reward chip under the closed box, with its gap

// Builds either a large reward card or a small summary tile. Only a card gets a button and a name,
// and only the hero-card card gets the progress bar; on the others those Refs stay null, so code
// that uses them has to test them.
PopupOpenBox::Item MakeItem(RectTransform& parent, const std::string& name, PopupOpenBox::Reward kind,
                            glm::vec2 anchor, glm::vec2 at, glm::vec2 size, const std::string& icon,
                            bool card) {
    using namespace UIKit;
    PopupOpenBox::Item item;
    item.kind = kind;
    RectTransform& rt = Child(parent, name, anchor, at, size);
    // SetGroup shows and hides the item through this group; without it the item could not be
    // hidden.
    rt.gameObject().AddComponent<CanvasGroup>();
    AddImage(rt, kCard, "", card);
    if (card) rt.gameObject().AddComponent<Button>();
    // Sized from the shorter side: a 420 x 440 card gets an icon of 420 x 0.45 = 189, a 180 x 200
    // tile one of 180 x 0.55 = 99.
    const float iconSize = std::min(size.x, size.y) * (card ? 0.45f : 0.55f);
    item.imgIcon = AddImage(Child(rt, "Icon", {0.5f, 1}, {0, -size.y * 0.08f}, {iconSize, iconSize}),
                            Color::White(), icon, false);
    item.tmpValue = AddText(Child(rt, "Value", {0.5f, 0}, {0, size.y * 0.06f}, {size.x, size.y * 0.22f}), "",
                            card ? 40 : 26, kGold);
    if (card) {
        item.tmpName = AddText(Child(rt, "Name", {0.5f, 0.5f}, {0, -size.y * 0.05f}, {size.x, 40}), "", 30);
    }
    if (kind == PopupOpenBox::Reward::HeroCard && card) {
        RectTransform& bar = Child(rt, "Bar", {0.5f, 0}, {0, size.y * 0.3f}, {size.x * 0.8f, 28});
        AddImage(bar, Color{0.05f, 0.06f, 0.1f, 1}, "", false);
        Image& fill = AddImage(Stretch(bar, "Fill", 3), Color{0.3f, 0.85f, 0.4f, 1}, "", false);
        // A horizontal fill from the left lets Update show progress by setting one fraction.
        fill.type = Image::Type::Filled;
        fill.fillMethod = Image::FillMethod::Horizontal;
        fill.fillOrigin = Image::Left;
        item.imgBar = fill;
        item.tmpCounter = AddText(Stretch(bar, "Counter"), "", 20);
        RectTransform& full = Child(bar, "Full", {1, 0.5f}, {40, 0}, {70, 28});
        AddImage(full, kGold, "", false);
        AddText(Stretch(full, "Text"), "MAX", 18, Color{0.1f, 0.1f, 0.1f, 1});
        item.objFull = full.gameObject();
    }
    item.object = rt.gameObject();
    return item;
}

// Alpha alone would leave an unseen object that still takes taps. The reward cards lie on the same
// spot, so a hidden one must also let taps through to the one in view.
void SetGroup(GameObject* object, bool visible) {
    if (!object) return;
    if (CanvasGroup* g = object->GetComponent<CanvasGroup>()) {
        g->SetAlpha(visible ? 1.0f : 0.0f);
        g->blocksRaycasts = visible;
        g->interactable = visible;
    }
}

// Null for id 0, which stands for no hero in the box, and while the mirror has no hero data.
// Callers then fall back to HeroName and an empty avatar.
std::shared_ptr<HeroDataModel> HeroOf(World& world, int heroId) {
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world);
    if (!mirror || !mirror->heroesData || heroId == 0) return nullptr;
    return mirror->heroesData->GetHeroData(static_cast<HeroType>(heroId));
}

// An id the enum does not define is shown as a number, so an undefined 99 becomes "#99".
std::string HeroName(int heroId) {
    auto type = static_cast<HeroType>(heroId);
    return IsDefined(type) ? std::string(ToString(type)) : fmt::format("#{0}", heroId);
}
}  // namespace

// These strings go into the answer of the "open-box" script action, so changing one changes what
// scripts read.
const char* PopupOpenBox::RewardName(Reward reward) {
    switch (reward) {
        case Reward::Hero:
            return "hero";
        case Reward::HeroCard:
            return "heroCard";
        case Reward::Gems:
            return "gems";
        case Reward::Coins:
            return "coins";
    }
    return "?";
}

PopupOpenBox& PopupOpenBox::Build(RectTransform& container, const std::vector<BoxType>& boxKinds) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "PopupOpenBox");
    AddImage(root, kDim, "", true);
    RectTransform& content = Stretch(root, "Content");

    // The box, tapped to open.
    RectTransform& boxLayer = Stretch(content, "OpenBoxUI");
    boxLayer.gameObject().AddComponent<CanvasGroup>();
    // The button is fully transparent: what the player sees is the model shown in BoxParent, and
    // this only catches the tap.
    Button& open =
        AddButton(Child(boxLayer, "BtnOpenBox", {0.5f, 0.5f}, {0, 0}, {420, 420}), "", Color{0, 0, 0, 0});
    RectTransform& boxParent = Child(boxLayer, "BoxParent", {0.5f, 0.5f}, {0, 10}, {520, 440});
    AddText(Child(boxLayer, "Hint", {0.5f, 0}, {0, 40}, {600, 40}), "Tap the box to open it", 30);
    // What the box holds, under it: one chip per reward, an icon and its amount.
    RectTransform& contents = Child(boxLayer, "Contents", {0.5f, 0}, {0, 100}, {4 * kChipWidth, 64});
    // Makes one chip and returns its amount text. SetData reaches the chip as that text's parent,
    // so the text must stay a direct child. The chip is 230 - 16 = 214 wide, which leaves 214 - 68
    // = 146 for the text beside the icon.
    auto chip = [&](const char* name, const std::string& icon, Ref<Image>* iconRef) -> Text& {
        RectTransform& rt = Child(contents, name, {0.5f, 0.5f}, {0, 0}, {kChipWidth - 16, 60});
        AddImage(rt, kCard, "", false);
        Image& image = AddImage(Child(rt, "Icon", {0, 0.5f}, {8, 0}, {48, 48}), Color::White(), icon, false);
        if (iconRef) *iconRef = image;
        Text& value =
            AddText(Child(rt, "Value", {1, 0.5f}, {-8, 0}, {kChipWidth - 16 - 68, 48}), "", 26, kGold);
        value.alignment = Text::Alignment::MiddleLeft;
        return value;
    };
    // Only the two hero chips change their picture from box to box, so only their icons are kept;
    // gems and coins have fixed ones.
    Ref<Image> newHeroIcon, heroCardIcon;
    Text& newHero = chip("NewHero", "", &newHeroIcon);
    Text& heroCard = chip("HeroCard", "", &heroCardIcon);
    Text& gem = chip("Gem", "lobby/gem", nullptr);
    Text& coin = chip("Coin", "lobby/coin", nullptr);

    // One reward card at a time.
    RectTransform& rewardLayer = Stretch(content, "RewardBoxUI");
    rewardLayer.gameObject().AddComponent<CanvasGroup>();
    Text& left = AddText(Child(rewardLayer, "RewardAmount", {1, 1}, {-60, -60}, {80, 60}), "", 44, kGold);
    const glm::vec2 cardSize{420, 440};
    // The four reward cards share the centre of the screen, since only the head of the queue is in
    // view.
    Item rHero =
        MakeItem(rewardLayer, "ItemRewardHero", Reward::Hero, {0.5f, 0.5f}, {0, 0}, cardSize, "", true);
    Item rCard = MakeItem(rewardLayer, "ItemRewardHeroCard", Reward::HeroCard, {0.5f, 0.5f}, {0, 0}, cardSize,
                          "", true);
    Item rGems = MakeItem(rewardLayer, "ItemRewardGems", Reward::Gems, {0.5f, 0.5f}, {0, 0}, cardSize,
                          "lobby/gem", true);
    Item rCoins = MakeItem(rewardLayer, "ItemRewardCoins", Reward::Coins, {0.5f, 0.5f}, {0, 0}, cardSize,
                           "lobby/coin", true);

    // The summary: every reward, and Back.
    RectTransform& summaryLayer = Stretch(content, "SummaryBoxUI");
    summaryLayer.gameObject().AddComponent<CanvasGroup>();
    AddText(Child(summaryLayer, "Title", {0.5f, 1}, {0, -80}, {700, 60}), "You received", 44);
    const glm::vec2 small{180, 200};
    // The tiles have fixed places 200 apart, from -300 to 300, and are 180 wide, which leaves gaps
    // of 20. A missing reward leaves its place empty.
    Item sHero =
        MakeItem(summaryLayer, "ItemSummaryHero", Reward::Hero, {0.5f, 0.5f}, {-300, 20}, small, "", false);
    Item sCard = MakeItem(summaryLayer, "ItemSummaryHeroCard", Reward::HeroCard, {0.5f, 0.5f}, {-100, 20},
                          small, "", false);
    Item sGems = MakeItem(summaryLayer, "ItemSummaryGems", Reward::Gems, {0.5f, 0.5f}, {100, 20}, small,
                          "lobby/gem", false);
    Item sCoins = MakeItem(summaryLayer, "ItemSummaryCoins", Reward::Coins, {0.5f, 0.5f}, {300, 20}, small,
                           "lobby/coin", false);
    Button& back = AddButton(Child(summaryLayer, "BtnBack", {0.5f, 0}, {0, 60}, {260, 86}), "OK",
                             Color{0.2f, 0.6f, 0.3f, 1});

    PopupOpenBox& popup = root.gameObject().AddComponent<PopupOpenBox>();
    popup.transContent = content;
    // The templates keep the order of boxKinds, which MakeBoxModel relies on when it turns a box
    // id into an index.
    for (BoxType kind : boxKinds) popup.boxModelTemplates.push_back(UIBoxModel::ModelTemplate(kind));
    popup.boxParent = boxParent;
    // Both stages are created in the world and not under the popup's root, so OnDestroy destroys
    // them explicitly.
    ModelStage& stage = ModelStage::Create(container.world(), "PopupOpenBoxStage");
    stage.Frame(UIBoxModel::kHeight + UIBoxModel::kDropHeight * 0.5f, 6.0f, 20.0f);
    stage.SetShadowRadius(1.0f);
    stage.AddView(boxParent);
    popup.boxStage = Ref<ModelStage>(&stage);
    // The new hero stands where its card's picture is.
    RectTransform& heroView = Child(RectTransform::Of(*rHero.object), "HeroModel", {0.5f, 1},
                                    {0, -cardSize.y * 0.04f}, {cardSize.x * 0.7f, cardSize.y * 0.52f});
    ModelStage& heroStage = ModelStage::Create(container.world(), "PopupOpenBoxHeroStage");
    heroStage.AddView(heroView);
    popup.heroStage = Ref<ModelStage>(&heroStage);
    popup.openBoxUI = boxLayer.gameObject();
    popup.rewardBoxUI = rewardLayer.gameObject();
    popup.summaryBoxUI = summaryLayer.gameObject();
    popup.btnOpenBox = open;
    popup.btnBack = back;
    popup.tmpRewardAmount = left;
    popup.tmpCoin = coin;
    popup.tmpGem = gem;
    popup.tmpHeroCard = heroCard;
    popup.tmpNewHero = newHero;
    popup.imgNewHeroIcon = newHeroIcon;
    popup.imgHeroCardIcon = heroCardIcon;
    // The items are copied into the popup before any pointer to them is taken. The click handlers
    // and the queue hold the addresses of these members, so the members must stay where they are.
    popup.itemRewardHero = rHero;
    popup.itemRewardHeroCard = rCard;
    popup.itemRewardGems = rGems;
    popup.itemRewardCoins = rCoins;
    popup.itemSummaryHero = sHero;
    popup.itemSummaryHeroCard = sCard;
    popup.itemSummaryGems = sGems;
    popup.itemSummaryCoins = sCoins;

    Ref<PopupOpenBox> self(&popup);
    open.onClick.Add([self] {
        if (self) self->PressOpen();
    });
    back.onClick.Add([self] {
        if (self) self->PressBack();
    });
    for (Item* item :
         {&popup.itemRewardHero, &popup.itemRewardHeroCard, &popup.itemRewardGems, &popup.itemRewardCoins}) {
        if (Button* b = item->object ? item->object->GetComponent<Button>() : nullptr) {
            b->onClick.Add([self, item] {
                // The item pointer leads into the popup itself, so the popup is tested first. The
                // tap counts only for the current item, so a card whose turn has passed cannot
                // move the queue.
                if (self && self->CurrentItem() == item) self->PressReward();
            });
        }
    }
    // Everything starts hidden; SetData turns on what the opened box needs.
    for (GameObject* layer : {&boxLayer.gameObject(), &rewardLayer.gameObject(), &summaryLayer.gameObject()})
        SetGroup(layer, false);
    for (Item* item : {&popup.itemRewardHero, &popup.itemRewardHeroCard, &popup.itemRewardGems,
                       &popup.itemRewardCoins, &popup.itemSummaryHero, &popup.itemSummaryHeroCard,
                       &popup.itemSummaryGems, &popup.itemSummaryCoins})
        SetGroup(item->object.get(), false);
    return popup;
}

// Resets the popup for one box, then for each nonzero reward fills its card, queues it and turns
// on its summary tile. The queue runs new hero, hero cards, gems, coins: a box with 5 cards and
// 100 coins queues two items, the cards first.
void PopupOpenBox::SetData(GSOpenBox data) {
    PopupScreenData::SetData(data);
    // The stored copy is read from here on, the same one that OnHide later gives to the mirror.
    const GSOpenBox& d = popupData;
    stage_ = Stage::Box;
    // A negative time means the box has not broken yet.
    brokeAt_ = -1;
    // Cleared here and not in OnHide, so the list can still be read after the popup has closed.
    shown_.clear();
    queueItems.clear();
    SetGroup(openBoxUI.get(), true);
    SetGroup(rewardBoxUI.get(), false);
    SetGroup(summaryBoxUI.get(), false);
    // The tiles of the last box are turned off first, or a reward this box lacks would show up in
    // its summary.
    for (Item* s : {&itemSummaryHero, &itemSummaryHeroCard, &itemSummaryGems, &itemSummaryCoins})
        SetGroup(s->object.get(), false);

    // An empty icon name leaves the sprite alone, which is how the gem and coin items keep the
    // pictures Build gave them.
    auto fill = [](Item& item, const std::string& value, const std::string& icon) {
        if (Text* t = item.tmpValue.get()) t->SetText(value);
        if (Image* i = item.imgIcon.get(); i && !icon.empty()) i->sprite = icon;
    };
    if (d.heroIdNew != 0) {
        auto hero = HeroOf(world(), d.heroIdNew);
        const std::string avatar = hero ? hero->Avatar().key : std::string();
        itemRewardHero.heroId = d.heroIdNew;
        fill(itemRewardHero, "NEW CHARACTER UNLOCKED!", avatar);
        if (Text* t = itemRewardHero.tmpName.get()) t->SetText(hero ? hero->heroName : HeroName(d.heroIdNew));
        queueItems.push_back(&itemRewardHero);
        fill(itemSummaryHero, "NEW!", avatar);
        SetGroup(itemSummaryHero.object.get(), true);
    }
    if (d.cardNumReceived != 0) {
        auto hero = HeroOf(world(), d.heroIdReceivedCard);
        const std::string avatar = hero ? hero->Avatar().key : std::string();
        Item& card = itemRewardHeroCard;
        card.heroId = d.heroIdReceivedCard;
        card.amount = d.cardNumReceived;
        // Read before OnHide calls ApplyOpenedBox on the mirror, as the count-up in Update starts
        // from this number.
        card.cardsBefore = hero && hero->gsData ? hero->gsData->heroCard : 0;
        // Zero means there is no requirement to show: Update then writes a plain count and keeps
        // the bar full.
        card.cardsRequired = 0;
        UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
        if (hero && hero->gsData && mirror && mirror->heroesUpgradeConfig) {
            // The requirement is that of the next level: a hero at level 3 is measured against the
            // entry for level 4.
            HeroUpradeData next = mirror->heroesUpgradeConfig->GetHeroUpradeData(hero->gsData->heroLevel + 1);
            card.cardsRequired = next.IsMaxLevel() ? 0 : next.HeroCardRequired;
        }
        fill(card, fmt::format("+{0}", d.cardNumReceived), avatar);
        if (Text* t = card.tmpName.get())
            t->SetText(fmt::format("{0}  Lv {1}", hero ? hero->heroName : HeroName(d.heroIdReceivedCard),
                                   hero && hero->gsData ? hero->gsData->heroLevel : 1));
        queueItems.push_back(&card);
        fill(itemSummaryHeroCard, fmt::format("x{0}", d.cardNumReceived), avatar);
        SetGroup(itemSummaryHeroCard.object.get(), true);
    }
    if (d.gemBonus != 0) {
        itemRewardGems.amount = d.gemBonus;
        fill(itemRewardGems, fmt::format("+{0}", d.gemBonus), "");
        queueItems.push_back(&itemRewardGems);
        fill(itemSummaryGems, fmt::format("+{0}", d.gemBonus), "");
        SetGroup(itemSummaryGems.object.get(), true);
    }
    if (d.coinReceived != 0) {
        itemRewardCoins.amount = d.coinReceived;
        fill(itemRewardCoins, fmt::format("+{0}", d.coinReceived), "");
        queueItems.push_back(&itemRewardCoins);
        fill(itemSummaryCoins, fmt::format("+{0}", d.coinReceived), "");
        SetGroup(itemSummaryCoins.object.get(), true);
    }
    // The chips of what the box holds, side by side under it in the order they are shown.
    auto newHero = HeroOf(world(), d.heroIdNew);
    auto carded = HeroOf(world(), d.heroIdReceivedCard);
    // An empty text marks a reward the box does not hold; the loop below hides chips by that sign.
    if (Text* t = tmpNewHero.get())
        t->SetText(d.heroIdNew != 0
                       ? fmt::format("{0} NEW", newHero ? newHero->heroName : HeroName(d.heroIdNew))
                       : std::string());
    if (Image* i = imgNewHeroIcon.get()) i->sprite = newHero ? newHero->Avatar().key : std::string();
    if (Text* t = tmpHeroCard.get())
        t->SetText(d.cardNumReceived != 0
                       ? fmt::format("{0} x{1}", carded ? carded->heroName : HeroName(d.heroIdReceivedCard),
                                     d.cardNumReceived)
                       : std::string());
    if (Image* i = imgHeroCardIcon.get()) i->sprite = carded ? carded->Avatar().key : std::string();
    if (Text* t = tmpGem.get()) t->SetText(d.gemBonus != 0 ? fmt::format("{0}", d.gemBonus) : std::string());
    if (Text* t = tmpCoin.get())
        t->SetText(d.coinReceived != 0 ? fmt::format("{0}", d.coinReceived) : std::string());
    std::vector<RectTransform*> chips;
    // Each chip is found through its text. Those with an empty text are switched off and left out
    // of the row, so the others close up.
    for (Text* t : {tmpNewHero.get(), tmpHeroCard.get(), tmpGem.get(), tmpCoin.get()}) {
        if (!t || !t->transform().parent()) continue;
        auto& chip = RectTransform::Of(t->transform().parent()->gameObject());
        chip.gameObject().SetActive(!t->text().empty());
        if (!t->text().empty()) chips.push_back(&chip);
    }
    // Centres the row whatever its length: two chips stand at -115 and 115, three at -230, 0 and
    // 230.
    for (std::size_t i = 0; i < chips.size(); ++i)
        chips[i]->SetAnchoredPosition({(float(i) - float(chips.size() - 1) / 2) * kChipWidth, 0});
    MakeBoxModel();
}

// Swaps the last box's model for one of this box's kind. The Ref is cleared first, so leaving
// early means no model, which Update takes as a box already broken.
void PopupOpenBox::MakeBoxModel() {
    if (UIBoxModel* old = uiBoxModel.get()) Destroy(old->gameObject());
    uiBoxModel = Ref<UIBoxModel>();
    // Box ids count from 1 and templates from 0, so id 1 takes the first template, and id 0 gives
    // -1, caught below.
    const int index = popupData.boxId - 1;
    // Box ids come from the backend: one without a model opens without the box animation.
    if (index < 0 || index >= static_cast<int>(boxModelTemplates.size()) || !boxParent) {
        Log::Error("Missing box model :{0}", popupData.boxId);
        return;
    }
    ModelStage* stage = boxStage.get();
    if (!stage) return;
    const Template& tmpl = boxModelTemplates[std::size_t(index)];
    GameObject& object = world().CreateObject(tmpl.name);
    tmpl.build(object);
    stage->Place(object);
    UIBoxModel* made = object.GetComponent<UIBoxModel>();
    if (!made) return;
    UIBoxModel& model = *made;
    model.SetParticles(false);
    Ref<PopupOpenBox> self(this);
    // The model reports its animation events by name, and each name is tried as a sound.
    model.onEvent = [self](const std::string& name) {
        if (self) self->Sound(name);
    };
    uiBoxModel = model;
}

void PopupOpenBox::OnDestroy() {
    // The hero is handed back before the stage it was placed on is destroyed.
    ReturnRewardHero();
    if (ModelStage* stage = boxStage.get()) Destroy(stage->gameObject());
    if (ModelStage* stage = heroStage.get()) Destroy(stage->gameObject());
    PopupScreenData::OnDestroy();
}

void PopupOpenBox::Sound(const std::string& name) {
    AudioManager* audio = LobbyLinks::Registered<AudioManager>(world());
    if (!audio) return;
    // A name that is no AudioType is passed over in silence, so a model may send events that have
    // no sound.
    if (auto type = TryParse<AudioType>(name)) audio->PlayOneShot(*type);
}

void PopupOpenBox::OnShow() {
    PopupBase::OnShow();
    shownAt_ = world().time().time;
    // The top bar and the current screen give way to the popup; OnHide brings both back.
    if (UITopBarMgr* bar = LobbyLinks::Registered<UITopBarMgr>(world())) bar->OnHide();
    if (UIManager* m = manager.get()) {
        m->ShowOrthographicCamera();
        m->HideCurrentScreen();
    }
}

void PopupOpenBox::OnHide() {
    // Remembered before stage_ is overwritten. A second OnHide finds Closed and stops before the
    // box would be applied to the mirror again.
    const bool wasOpen = stage_ != Stage::Closed;
    PopupBase::OnHide();
    stage_ = Stage::Closed;
    // The popup may close while a card is still up; hiding it through HideItem also stops its
    // tween.
    if (!queueItems.empty()) HideItem(*queueItems.front());
    ReturnRewardHero();
    for (Item* item : {&itemRewardHero, &itemRewardHeroCard, &itemRewardGems, &itemRewardCoins,
                       &itemSummaryHero, &itemSummaryHeroCard, &itemSummaryGems, &itemSummaryCoins})
        SetGroup(item->object.get(), false);
    queueItems.clear();
    if (UIBoxModel* model = uiBoxModel.get()) Destroy(model->gameObject());
    uiBoxModel = Ref<UIBoxModel>();
    if (UIManager* m = manager.get()) m->ShowCurrentScreen();
    if (!wasOpen) return;
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    if (UITopBarMgr* bar = LobbyLinks::Registered<UITopBarMgr>(world())) {
        bar->OnShow();
        if (mirror && mirror->UserData()) bar->OnUpdate(*mirror->UserData());
    }
    // Done before onHidden, because the callback HomeBoxes sets there sends an answer that counts
    // on the mirror having the cards.
    if (mirror) mirror->ApplyOpenedBox(popupData);
    if (onHidden) {
        // Moved out and cleared before the call: the callback may show this popup for the next
        // owed box and set a new onHidden, which clearing afterwards would wipe out.
        auto hidden = std::move(onHidden);
        onHidden = nullptr;
        hidden();
    }
}

// Like the other presses, returns whether the tap was taken, which the script's tapper uses to
// decide when to tap again.
bool PopupOpenBox::PressOpen() {
    if (stage_ != Stage::Box) return false;
    stage_ = Stage::Opening;
    brokeAt_ = -1;
    if (UIBoxModel* model = uiBoxModel.get()) model->Open();
    return true;
}

bool PopupOpenBox::PressReward() {
    if (stage_ != Stage::Rewards || queueItems.empty()) return false;
    Advance(queueItems.front());
    return true;
}

bool PopupOpenBox::PressBack() {
    if (stage_ != Stage::Summary) return false;
    if (UIManager* m = manager.get()) {
        m->HidePopup<PopupOpenBox>();
    } else {
        // Without a manager nothing else would close the popup, so it runs its own closing steps
        // and the rewards still reach the mirror.
        OnHide();
    }
    return true;
}

void PopupOpenBox::Update() {
    const float now = world().time().time;
    if (stage_ == Stage::Opening) {
        UIBoxModel* model = uiBoxModel.get();
        // Notes the time of the first frame on which the box is broken. With no model that is the
        // first update after the tap, so the rewards still come, 0.6 s later.
        if (brokeAt_ < 0 && (!model || model->IsBreak)) brokeAt_ = now;
        // The pieces settle for 0.5 s, the box goes, 0.1 s later the rewards come.
        if (brokeAt_ >= 0 && now - brokeAt_ >= 0.6f) {
            if (model) Destroy(model->gameObject());
            uiBoxModel = Ref<UIBoxModel>();
            SetGroup(openBoxUI.get(), false);
            SetGroup(rewardBoxUI.get(), true);
            stage_ = Stage::Rewards;
            // No card has been finished yet, so this only brings up the first one, or goes
            // straight to the summary when the box held nothing.
            Advance(nullptr);
        }
    }
    if (stage_ == Stage::Rewards && !queueItems.empty() && queueItems.front() == &itemRewardHeroCard) {
        Item& card = itemRewardHeroCard;
        // The share of the count-up that has passed since the card appeared, held between 0 and 1;
        // a duration of 0 shows the final number at once.
        const float t = countUpSeconds > 0 ? std::clamp((now - shownAt_) / countUpSeconds, 0.0f, 1.0f) : 1.0f;
        // With 12 cards before and 10 received, halfway gives 12 + 5 = 17 and the end 22. The cast
        // drops fractions, so 5 received cards count as 2 at halfway.
        const int counted = card.cardsBefore + static_cast<int>(float(card.amount) * t);
        if (Text* c = card.tmpCounter.get())
            c->SetText(card.cardsRequired > 0 ? fmt::format("{0}/{1}", counted, card.cardsRequired)
                                              : fmt::format("{0}", counted));
        // At the top level there is no next requirement: the bar stays full.
        const float fillTo = card.cardsRequired > 0 ? float(counted) / float(card.cardsRequired) : 1.0f;
        if (Image* bar = card.imgBar.get()) bar->SetFillAmount(fillTo);
        if (GameObject* full = card.objFull.get()) {
            // The badge goes by the final count and not by the running one: 12 + 10 cards against
            // a requirement of 20 show it from the start, while the bar is still filling.
            const float end = card.cardsRequired > 0
                                  ? float(card.cardsBefore + card.amount) / float(card.cardsRequired)
                                  : 1.0f;
            full->SetActive(end >= 1.0f);
        }
    }
}

std::string PopupOpenBox::HeroCardCounter() const {
    const Text* t = itemRewardHeroCard.tmpCounter.get();
    return t ? t->text() : std::string();
}

// Called with null to bring up the first card and with the card in view when it is tapped. An
// empty queue leads to the summary.
void PopupOpenBox::Advance(Item* finished) {
    if (finished) {
        HideItem(*finished);
        // Removed only if it is the head, so a card that is no longer current cannot push out one
        // the player has not seen.
        if (!queueItems.empty() && queueItems.front() == finished) queueItems.pop_front();
    }
    if (queueItems.empty()) {
        SetGroup(rewardBoxUI.get(), false);
        SetGroup(summaryBoxUI.get(), true);
        stage_ = Stage::Summary;
        Sound("open_box_sumary");
        return;
    }
    Item& head = *queueItems.front();
    ShowItem(head);
    // Counts the rewards still to come after this one: with three queued the first card shows 2
    // and the last shows 0.
    if (Text* t = tmpRewardAmount.get()) t->SetText(fmt::format("{0}", queueItems.size() - 1));
}

void PopupOpenBox::ShowItem(Item& item) {
    GameObject* object = item.object.get();
    SetGroup(object, true);
    // Restarts the clock that the hero-card count-up in Update runs on.
    shownAt_ = world().time().time;
    // Recorded as each card comes up, so the list holds the order the player saw.
    shown_.push_back(item.kind);
    if (object) {
        Transform& t = object->transform();
        TweenSystem& tweens = TweenSystem::Of(world());
        // Ends a tween still running on this card, or two of them would set its scale at once.
        tweens.KillTarget(&t);
        // Cards grow from 0.75 to full size in 0.2 s; the hero card starts at 1, so its tween
        // leaves the size as it is.
        t.SetLocalScale(glm::vec3(item.kind == Reward::Hero ? 1.0f : 0.75f));
        tweens.Scale(t, glm::vec3(1), 0.2f).SetEase(Ease::InOutQuad);
    }
    switch (item.kind) {
        case Reward::Hero:
            ShowRewardHero(item);
            Sound("open_box_reward_hero");
            break;
        case Reward::HeroCard:
            Sound("open_box_reward_hero_card");
            break;
        case Reward::Gems:
            Sound("open_box_reward_gem");
            break;
        case Reward::Coins:
            Sound("open_box_reward_coin");
            break;
    }
}

void PopupOpenBox::ShowRewardHero(Item& item) {
    UIHeroModels* models = UIHeroModels::Of(world());
    ModelStage* stage = heroStage.get();
    // Without the models or a stage the card keeps its avatar picture. A hero already standing
    // there is not replaced, so it must be returned first.
    if (!models || !stage || rewardHeroModel) return;
    UIHeroModel* model = models->SpawnHero(static_cast<HeroType>(item.heroId));
    if (!model) return;  // the avatar stays
    stage->Place(model->gameObject());
    model->OnInit(true);
    rewardHeroModel = Ref<UIHeroModel>(model);
    // The picture gives way only once the model is in place; ReturnRewardHero switches it back on.
    if (Image* icon = item.imgIcon.get()) icon->gameObject().SetActive(false);
}

// May be called with no hero out: it then only restores the picture. HideItem, OnHide and
// OnDestroy all rely on that, and clearing the Ref first means one model is not handed back twice.
void PopupOpenBox::ReturnRewardHero() {
    UIHeroModel* model = rewardHeroModel.get();
    rewardHeroModel = Ref<UIHeroModel>();
    if (Image* icon = itemRewardHero.imgIcon.get()) icon->gameObject().SetActive(true);
    if (!model) return;
    // A spawned hero goes back to the UIHeroModels it came from, and is destroyed only when that
    // is no longer there.
    if (UIHeroModels* models = UIHeroModels::Of(world()))
        models->DespawnHero(model->gameObject());
    else
        Destroy(model->gameObject());
}

void PopupOpenBox::HideItem(Item& item) {
    if (item.kind == Reward::Hero) ReturnRewardHero();
    SetGroup(item.object.get(), false);
    // A tap can come within the 0.2 s of the growing tween, so the tween is stopped along with the
    // card.
    if (GameObject* object = item.object.get()) TweenSystem::Of(world()).KillTarget(&object->transform());
}

}  // namespace kestrel
