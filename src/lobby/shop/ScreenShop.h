#pragma once
// The shop: one horizontal page of five sections (offers, gem packs for real money, coin packs
// and boxes for gems, the free daily boxes) with a tab button per section. The page is the one
// row of a horizontal ScrollView, so a drag anywhere on it (a buy button included: the drag
// scrolls and the release buys nothing) and the mouse wheel move it. A tab moves the page so its
// section is centred (clamped to the page's ends); a drag or the wheel stops that move. The
// highlight under the tabs follows the page's position after every scroll. Gem purchases are requests whose
// 200 answer carries the account after payment; a bought or daily box is opened at once and its content
// shown.
#include "data/GSOpenBox.h"
#include "data/ShopCoinItemData.h"
#include "data/ShopDailyItemData.h"
#include "data/ShopGemItemData.h"
#include "foundation/IapProductId.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <nlohmann/json.hpp>

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class Button;
class Image;
class RectTransform;
class ScreenShop;
class ScrollView;
class UIShopParticles;
class Text;
class World;
struct ShopBoxItemData;

// One offer of the shop.
class UIShopItem : public Component {
public:
    enum class Kind { Offer, Gem, Coin, Box, Daily };
    Kind kind = Kind::Offer;
    int itemId = 0;  // the record's key: pack id, box id, or the daily offer's position
    Ref<Text> tmpPrice, tmpAmount, tmpName, tmpToken;
    Ref<Image> icon;
    Ref<GameObject> lockGroup;
    Ref<UIShopParticles> particles;  // daily offers: on while the box may be taken
    Ref<Button> btnBuy;
    Ref<ScreenShop> screenShop;

    ShopGemItemData gemData;
    ShopCoinItemData coinData;
    int boxGem = 0;
    ShopDailyItemData dailyData;

    void Buy();
    // A daily offer with a sprite is open (white, no lock, sparkling); without one it is taken.
    void FillDaily(const ShopDailyItemData& data);
    bool Taken() const { return kind == Kind::Daily && dailyData.dailyItemSprite.empty(); }
};

class ScreenShop : public ScreenBase {
public:
    enum Tab : std::uint8_t { kOffers = 0, kGems = 1, kCoins = 2, kDaily = 3, kBoxes = 4 };
    static constexpr int kTabCount = 5;
    static constexpr float kItemWidth = 210;
    static constexpr float kItemSpacing = 20;
    static constexpr float kSectionSpacing = 60;
    static constexpr float kPadding = 40;

    Ref<Button> btnBack;
    Ref<Text> tmpTitle;
    Ref<RectTransform> rtViewport, rtContentsParent, rtHighlight;
    Ref<ScrollView> scrollRect;  // on rtViewport; rtContentsParent is its only row
    std::array<Ref<RectTransform>, kTabCount> sections;
    std::array<Ref<Button>, kTabCount> tabButtons;
    std::vector<Ref<UIShopItem>> uiOffersItems, uiDiamondsItems, uiCoinsItems, uiDailyItems, uiBoxesItems;
    float animationTimes = 0.5f;
    float changeIndexTimes = 0.5f;
    float tabScrollTimes = 0.4f;
    int tabIndex = 0;

    // How a box bought or taken here is opened (the box-opening popup when the lobby has it);
    // unset, its content is shown in a dialog.
    std::function<void(const GSOpenBox& box, int boxId)> openBox;
    // What the last opened box gave, as shown ("Gold Box: 120 coins, 3 Tom cards").
    std::string lastBoxText;

    static ScreenShop& Build(RectTransform& container);

    void OnInitiate(UIManager& owner) override;
    void OnShow() override;
    void OnHide() override;
    void Update() override;

    void ShowTab(int index);
    void ShowOffers() { ShowTab(kOffers); }
    void ShowGems() { ShowTab(kGems); }
    void ShowCoins() { ShowTab(kCoins); }
    void ShowDaily() { ShowTab(kDaily); }
    void ShowBoxes() { ShowTab(kBoxes); }

    // How a purchase ended: whether it went through, and the backend's answer (or why not).
    using Done = std::function<void(bool ok, nlohmann::json answer)>;

    void BuyGemPack(IapProductId productId);
    // False when nothing was asked (too few gems: the more-gems popup instead); `done` is then
    // not called.
    bool BuyCoinPack(int packId, int gemPrice, Done done = {});
    // `done` once the box is opened (or the purchase or the opening failed).
    bool BuyBox(int boxId, int gemPrice, Done done = {});
    // The daily offer at `position`; false when it is taken or unknown.
    bool BuyDaily(int position, Done done = {});

    // The page's x (0 at its start, negative further on) and the x a tab moves it to.
    float PageX() const;
    float TargetX(int tab) const;
    // The tab the highlight stands on for a page position.
    int IndexAtPageX(float pageX) const;
    // Moves the page by `dx` (positive: towards its start), clamped to its ends, as a drag does.
    void ScrollBy(float dx);
    // The tab whose highlight is on (-1 before the first update).
    int highlighted() const { return highlighted_; }

    UIShopItem* DailyItem(int position) const;
    static std::string BoxText(World& world, const GSOpenBox& box, int boxId);

private:
    void FillItems();
    void FillDailyItems();
    void RebuildDailyItems(int count);
    void SetPageX(float x);
    void UpdateHighlight(bool animate);
    void ShowOpenedBox(const GSOpenBox& box, int boxId);
    bool EnoughGems(int price) const;
    void NotEnoughGems(const char* event, int itemId);
    float ContentWidth() const;
    float ViewportWidth() const;

    void OnScrolled();

    bool pageMoved_ = false;
    bool tabMoving_ = false;  // the page's offset is being set by a tab's move
    bool slidHome_ = false;
    glm::vec2 backHome_{0}, titleHome_{0};
    int highlighted_ = -1;
};

}  // namespace kestrel
