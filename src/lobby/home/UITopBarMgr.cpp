/*
 * Draws the lobby's coin and gem counters and keeps them level with the account, animating the
 * changes. Build makes the objects first and attaches the component near the end; OnInitiate then
 * copies the account's figures and subscribes OnUpdate to the mirror's changes. From there a
 * change goes through OnUpdate to Animate, which flies icons when the figure grows and starts a
 * Count routine for that currency. The bar's userData is the state they share: it holds the figure
 * last accepted, while a label may still be counting towards it.
 */
#include "lobby/home/UITopBarMgr.h"
#include "lobby/shop/ScreenShop.h"

#include "foundation/WorldGlobals.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/ui/UIKit.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyActions.h"
#include "platform/base/Log.h"
#include "platform/base/NumberFormat.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace kestrel {

namespace {
constexpr Color kCoin{1, 0.8f, 0.2f, 1};
constexpr Color kGem{0.35f, 0.85f, 1, 1};
constexpr Color kBar{0.06f, 0.08f, 0.14f, 0.82f};

const Template& IconTemplate(bool coin) {
    static const Template coinIcon{"LobbyFlyingCoin", [](GameObject& o) {
                                       UIKit::AddImage(RectTransform::Of(o), kCoin, "lobby/coin", false);
                                       RectTransform::Of(o).SetSizeDelta({40, 40});
                                   }};
    static const Template gemIcon{"LobbyFlyingGem", [](GameObject& o) {
                                      UIKit::AddImage(RectTransform::Of(o), kGem, "lobby/gem", false);
                                      RectTransform::Of(o).SetSizeDelta({40, 40});
                                  }};
    return coin ? coinIcon : gemIcon;
}
}  // namespace

UITopBarMgr& UITopBarMgr::Build(RectTransform& parent) {
    RectTransform& bar = UIKit::Child(parent, "TopBar", {0.5f, 1}, {0, 0}, {0, 84});
    bar.SetAnchors({0, 1}, {1, 1});
    bar.SetPivot({0.5f, 1});
    bar.SetSizeDelta({0, 84});
    CanvasGroup& group = bar.gameObject().AddComponent<CanvasGroup>();
    UIKit::AddImage(UIKit::Stretch(bar, "Background"), kBar, "", false);

    RectTransform& currencies = UIKit::Child(bar, "Currencies", {1, 0.5f}, {-250, 0}, {560, 70});
    // Builds one counter and hands back its label, icon and button through the last three
    // parameters, as the component that keeps them is not added until later in Build. The icon's
    // rectangle becomes the target of the flying icons.
    auto counter = [&](const char* name, glm::vec2 at, Color color, const char* icon, Ref<Text>& label,
                       Ref<RectTransform>& anchor, Ref<Button>& more) {
        RectTransform& rt = UIKit::Child(currencies, name, {0, 0.5f}, at, {260, 60});
        UIKit::AddImage(rt, Color{0, 0, 0, 0.35f}, "", false);
        RectTransform& iconRt = UIKit::Child(rt, "Icon", {0, 0.5f}, {8, 0}, {48, 48});
        UIKit::AddImage(iconRt, color, icon, false);
        label = UIKit::AddText(UIKit::Child(rt, "Text", {0, 0.5f}, {64, 0}, {140, 56}), "0", 32, color);
        label->alignment = Text::Alignment::MiddleLeft;
        RectTransform& plus = UIKit::Child(rt, "BtnMore", {1, 0.5f}, {-6, 0}, {48, 48});
        more = UIKit::AddButton(plus, "+", Color{0.22f, 0.62f, 0.32f, 1}, 36);
        anchor = iconRt;
    };
    Ref<Text> coin, gem;
    Ref<RectTransform> rtCoin, rtGem;
    Ref<Button> moreCoins, moreGems;
    counter("Coin", {0, 0}, kCoin, "lobby/coin", coin, rtCoin, moreCoins);
    counter("Gem", {290, 0}, kGem, "lobby/gem", gem, rtGem, moreGems);

    RectTransform& buttons = UIKit::Child(bar, "Buttons", {1, 0.5f}, {-12, 0}, {230, 64});
    Button& social = UIKit::AddButton(UIKit::Child(buttons, "BtnSocial", {0, 0.5f}, {0, 0}, {110, 60}),
                                      "Social", Color{0.25f, 0.35f, 0.62f, 1}, 24);
    Button& settings = UIKit::AddButton(UIKit::Child(buttons, "BtnSettings", {1, 0.5f}, {0, 0}, {110, 60}),
                                        "Settings", Color{0.35f, 0.38f, 0.46f, 1}, 24);
    // The layer is a child of parent beside the bar, so the bar's canvas group does not fade the
    // icons.
    RectTransform& icons = UIKit::Stretch(parent, "FlyingIcons");

    UITopBarMgr& mgr = bar.gameObject().AddComponent<UITopBarMgr>();
    mgr.txtCoin = coin;
    mgr.txtGem = gem;
    mgr.rtCoin = rtCoin;
    mgr.rtGem = rtGem;
    mgr.btnMoreCoins = moreCoins;
    mgr.btnMoreGems = moreGems;
    mgr.btnSocial = social;
    mgr.btnSettings = settings;
    mgr.currenciesUI = currencies.gameObject();
    mgr.buttonsUI = buttons.gameObject();
    mgr.canvasGroup = group;
    mgr.iconLayer = icons;
    return mgr;
}

// May run again: each run refreshes the record and the labels, but initiated_ lets the handlers be
// added only once, or one click would act twice. With no account record yet, the bar shows the
// values it already holds.
void UITopBarMgr::OnInitiate(UIDataMgr& mirror) {
    if (!IsInstance()) return;
    if (const GSUserData* account = mirror.UserData().get()) {
        userData.displayName = account->displayName;
        userData.serverTime = account->serverTime;
        userData.coin = account->coin;
        userData.gem = account->gem;
        userData.league = account->league;
        userData.trophies = account->trophies;
        userData.heroSelectedId = account->heroSelectedId;
        userData.checkPointIndex = account->checkPointIndex;
    }
    Show(Currency::Coin, userData.coin);
    Show(Currency::Gem, userData.gem);
    if (initiated_) return;
    initiated_ = true;
    Ref<UITopBarMgr> self(this);
    // The tutorial is not part of this build, so the buttons always act.
    if (btnMoreCoins)
        btnMoreCoins->onClick.Add([self] {
            if (self) self->OpenShop("CLICK_COIN_BUTTON");
        });
    if (btnMoreGems)
        btnMoreGems->onClick.Add([self] {
            if (self) self->OpenShop("CLICK_GEM_BUTTON");
        });
    if (btnSocial)
        btnSocial->onClick.Add([self] {
            if (!self) return;
            self->ComingSoon();
            LobbyActions::LogClick(self->world(), "CLICK_SOCIAL_BUTTON");
        });
    if (btnSettings)
        btnSettings->onClick.Add([self] {
            if (!self) return;
            LobbyActions::OpenPopup(self->world(), self->manager.get(), "PopupSettings");
            LobbyActions::LogClick(self->world(), "CLICK_SETTING_BUTTON");
        });
    // Every change the mirror makes to the account reaches the counters.
    mirror.userDataChanged.Add([self](const GSUserData& data) {
        if (self) self->OnUpdate(data);
    });
}

// With the shop already open the click is dropped before anything else: no second screen, no
// switch between coins and gems and no log entry.
void UITopBarMgr::OpenShop(const char* event) {
    UIManager* m = manager.get();
    ScreenBase* current = m ? m->GetCurrentScreen() : nullptr;
    if (current && current->GetScreenType() == "ScreenShop") return;
    if (LobbyActions::OpenScreen(world(), m, "ScreenShop", true))
        if (auto* shop = dynamic_cast<ScreenShop*>(m->GetCurrentScreen())) {
            if (std::string_view(event) == "CLICK_COIN_BUTTON")
                shop->ShowCoins();
            else
                shop->ShowGems();
        }
    LobbyActions::LogClick(world(), event);
}

void UITopBarMgr::ComingSoon() {
    DialogManager::Ensure(world()).ComingSoon();
}

void UITopBarMgr::OnShow() {
    if (CanvasGroup* g = canvasGroup.get()) {
        g->SetAlpha(1);
        g->blocksRaycasts = true;
        g->interactable = true;
    }
    Show(Currency::Coin, userData.coin);
    Show(Currency::Gem, userData.gem);
}

void UITopBarMgr::OnHide() {
    if (CanvasGroup* g = canvasGroup.get()) {
        g->SetAlpha(0);
        g->blocksRaycasts = false;
        g->interactable = false;
    }
}

void UITopBarMgr::Show(Currency currency, int value) {
    Text* label = (currency == Currency::Coin ? txtCoin : txtGem).get();
    if (label) label->SetText(NumberFormat::N0(std::int64_t{value}));
}

std::string UITopBarMgr::CoinText() const {
    return txtCoin ? txtCoin->text() : std::string();
}

std::string UITopBarMgr::GemText() const {
    return txtGem ? txtGem->text() : std::string();
}

// Animates a figure that differs and leaves an equal one alone. The record is overwritten last
// because its old values are the starting points of the counts; only coin and gem are taken from
// data.
void UITopBarMgr::OnUpdate(const GSUserData& data) {
    if (data.coin != userData.coin) {
        Log::Info("OnUpdateCoins: {0} {1}", userData.coin, data.coin);
        Animate(Currency::Coin, userData.coin, data.coin);
    }
    if (data.gem != userData.gem) {
        Log::Info("OnUpdateGems: {0} {1}", userData.gem, data.gem);
        Animate(Currency::Gem, userData.gem, data.gem);
    }
    userData.coin = data.coin;
    userData.gem = data.gem;
}

// Assumes the record already includes the battle's earnings. It sets the record back by them and
// lets OnUpdate count up again: with 500 coins and 50 earned, the label drops to 450 at once, then
// runs to 500, and the record ends at 500.
void UITopBarMgr::OnUpdateBattle(int coins, int gems) {
    // Copied before the subtraction, since OnUpdate compares these totals with the reduced record.
    GSUserData totals = userData;
    userData.coin -= coins;
    userData.gem -= gems;
    Show(Currency::Coin, userData.coin);
    Show(Currency::Gem, userData.gem);
    OnUpdate(totals);
}

// A newer change replaces the count in progress for the same currency; the other currency's count
// runs on. The new count starts from the record, which is the old count's target: if a count from
// 100 to 200 is interrupted by 260, the next starts at 200 whatever the label shows.
void UITopBarMgr::Animate(Currency currency, int from, int to) {
    if (to > from) FlyIcons(currency);
    RoutineId& running = currency == Currency::Coin ? coinRoutine_ : gemRoutine_;
    if (running) StopRoutine(running);
    if (!gameObject().activeInHierarchy()) {
        Show(currency, to);
        return;
    }
    running = StartRoutine(Count(currency, from, to));
}

Routine UITopBarMgr::Count(Currency currency, int from, int to) {
    // A growing figure gives the icons a head start. With the default times they land 0.7 to 1.5
    // seconds after the change, and the count runs from 0.5 to 1.5 seconds.
    if (to > from) co_await WaitSeconds(0.5f);
    // The floor keeps the division below from dividing by zero when updateTimes is 0.
    const float total = std::max(updateTimes, 1e-3f);
    float t = total;
    while (t > 0) {
        t -= world().time().deltaTime;
        // k falls towards 0 as the time runs out and is the share of the old figure still shown:
        // counting from 100 to 200, k = 0.25 shows 175.
        const float k = std::clamp(t / total, 0.0f, 1.0f);
        Show(currency, static_cast<int>(float(to) + (float(from) - float(to)) * k));
        if (t > 0) co_await NextFrame{};
    }
    // A float holds every whole number exactly only up to 16,777,216, so the last write uses the
    // int itself.
    Show(currency, to);
}

void UITopBarMgr::FlyIcons(Currency currency) {
    RectTransform* layer = iconLayer.get();
    RectTransform* target = (currency == Currency::Coin ? rtCoin : rtGem).get();
    if (!layer || !target || !gameObject().activeInHierarchy()) return;
    glm::vec2 to{0, 0};
    layer->ScreenPointToLocalPoint(target->screenCenter(), to);
    Random& rng = WorldGlobals::Of(world()).rng;
    TweenSystem& tweens = TweenSystem::Of(world());
    const Template& tmpl = IconTemplate(currency == Currency::Coin);
    const int count = currency == Currency::Coin ? numberOfCoin : numberOfGem;
    for (int i = 0; i < count; ++i) {
        GameObject& icon = world().pools().Spawn(tmpl);
        icon.transform().SetParent(&layer->transform(), false);
        RectTransform& rt = RectTransform::Of(icon);
        rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // A random point in the unit circle, spread over the spawn area.
        float angle = rng.Range(0.0f, 6.2831853f), radius = std::sqrt(rng.Value());
        // The square root spreads the points evenly over the disc: a random value of 0.25 gives
        // radius 0.5, so a quarter of the points fall in the inner quarter of the area. With the
        // default delta the disc is centred on (0, -260) and reaches 120 from there.
        glm::vec2 start = delta + glm::vec2(std::cos(angle) * 120 * radius, std::sin(angle) * 120 * radius);
        rt.SetAnchoredPosition(start);
        // A reused icon may still have the full scale of its last flight, and the first tween has
        // to grow it from zero.
        icon.transform().SetLocalScale(glm::vec3(0));
        const float scaleTime = rng.Range(minScaleTimes, maxScaleTimes);
        const float moveTime = rng.Range(minMoveTimes, maxMoveTimes);
        Ref<GameObject> ref = icon;
        World* w = &world();
        // Each icon grows, then flies, on its own random times, so the arrivals are spread out.
        // The despawn tests the Ref because the icon may be gone before the sequence completes.
        tweens.CreateSequence()
            .Append(tweens.Scale(icon.transform(), glm::vec3(1), scaleTime).SetEase(Ease::OutBack))
            .Append(tweens.AnchorPos(rt, to, moveTime).SetEase(Ease::InQuad))
            .OnComplete([ref, w] {
                if (ref) w->pools().Despawn(*ref, 0.5f);
            });
    }
}

// Counts the layer's active children, so icons that are switched off but still parented here are
// left out.
int UITopBarMgr::flyingIcons() const {
    RectTransform* layer = iconLayer.get();
    if (!layer) return 0;
    int n = 0;
    for (int i = 0; i < layer->transform().childCount(); ++i)
        if (layer->transform().GetChild(i)->gameObject().activeSelf()) ++n;
    return n;
}

}  // namespace kestrel
