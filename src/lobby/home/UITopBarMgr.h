#pragma once
// The bar over every lobby screen: coins and gems (with thousands separators), counted up or
// down when they change, with coin or gem icons flying to the counter when they grow; and the
// more-coins, more-gems, social and settings buttons. The bar keeps its own copy of the user
// record: what it shows, until an update brings it level with the account.
#include "data/GSUserData.h"
#include "foundation/SingletonComponent.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

namespace kestrel {

class Button;
class CanvasGroup;
class GameObject;
class RectTransform;
class Text;
class UIDataMgr;
class UIManager;

class UITopBarMgr : public SingletonComponent<UITopBarMgr> {
public:
    Ref<Text> txtCoin, txtGem;
    Ref<RectTransform> rtCoin, rtGem;
    Ref<RectTransform> iconLayer;  // where flying icons are spawned
    glm::vec2 delta{0, -260};      // the icons' spawn area: the unit circle (x 120) shifted by this
    int numberOfCoin = 8;
    int numberOfGem = 5;
    Ref<Button> btnMoreCoins, btnMoreGems, btnSocial, btnSettings;
    Ref<GameObject> currenciesUI, buttonsUI;
    Ref<CanvasGroup> canvasGroup;
    GSUserData userData;
    float updateTimes = 1;
    float minScaleTimes = 0.2f, maxScaleTimes = 0.5f;
    float minMoveTimes = 0.5f, maxMoveTimes = 1;

    Ref<UIManager> manager;

    // Builds the bar under `parent` (the lobby canvas).
    static UITopBarMgr& Build(RectTransform& parent);

    // Copies the account's figures into the bar's record and shows them; binds the buttons.
    void OnInitiate(UIDataMgr& mirror);
    void OnShow();
    void OnHide();
    // Counts each figure that differs from the bar's record to the new one.
    void OnUpdate(const GSUserData& data);
    // Shows the figures less what a battle earned at once, then counts up to the totals.
    void OnUpdateBattle(int coins, int gems);

    // What the counters show now.
    std::string CoinText() const;
    std::string GemText() const;
    int flyingIcons() const;

private:
    enum class Currency { Coin, Gem };
    void Animate(Currency currency, int from, int to);
    Routine Count(Currency currency, int from, int to);
    void FlyIcons(Currency currency);
    void Show(Currency currency, int value);
    void ComingSoon();
    void OpenShop(const char* event);
    bool initiated_ = false;
    RoutineId coinRoutine_ = 0, gemRoutine_ = 0;
};

}  // namespace kestrel
