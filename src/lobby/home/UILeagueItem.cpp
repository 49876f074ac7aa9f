/*
 * Builds and fills one check point of the league strip: a point marker and a bar leading to the
 * next point. Build wires the images and leaves the item inactive, so its user must activate it.
 * Init then derives the marker and the bar from two check points and the trophy count.
 */
#include "lobby/home/UILeagueItem.h"

#include "platform/ui/UIKit.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <string>

namespace kestrel {

UILeagueItem& UILeagueItem::Build(RectTransform& parent, int index) {
    RectTransform& rt =
        UIKit::Child(parent, "LeagueItem" + std::to_string(index), {0, 0.5f}, {0, 0}, {100, 30});
    // The bar runs from this point's centre to the next one's: the item's full width.
    RectTransform& bar = UIKit::Child(rt, "Bar", {0, 0.5f}, {15, 0}, {0, 10});
    bar.SetAnchors({0, 0.5f}, {1, 0.5f});
    // With the anchors stretched across the item, a width delta of 0 makes the bar as wide as the
    // item, even when that is resized. Its offset of 15 is half the 30-wide point.
    bar.SetSizeDelta({0, 10});
    UIKit::AddImage(bar, Color{0.1f, 0.12f, 0.2f, 0.9f}, "", false);
    RectTransform& fill = UIKit::Stretch(bar, "Fill");
    Image& fillImage = UIKit::AddImage(fill, Color{1, 0.78f, 0.2f, 1}, "", false);
    fillImage.type = Image::Type::Filled;
    fillImage.fillMethod = Image::FillMethod::Horizontal;
    fillImage.fillOrigin = Image::Left;

    RectTransform& point = UIKit::Child(rt, "Point", {0, 0.5f}, {0, 0}, {30, 30});
    Image& normal = UIKit::AddImage(point, Color{0.45f, 0.48f, 0.58f, 1}, kNormalPointSprite, false);
    RectTransform& unlockRt = UIKit::Stretch(point, "Unlock");
    Image& unlock = UIKit::AddImage(unlockRt, Color{1, 0.8f, 0.25f, 1}, kUnlockPointSprite, false);
    RectTransform& centerRt = UIKit::Stretch(point, "Center", 8);
    Image& center = UIKit::AddImage(centerRt, Color::White(), kNormalPointSprite, false);

    UILeagueItem& item = rt.gameObject().AddComponent<UILeagueItem>();
    item.imgNormalPoint = normal;
    item.imgUnlockPoint = unlock;
    item.imgPointCenter = center;
    item.barUI = bar.gameObject();
    item.imgBar = fillImage;
    rt.gameObject().SetActive(false);
    return item;
}

void UILeagueItem::Init(const CheckPoint& point, const CheckPoint& next, int trophies) {
    checkPoint = point;
    nextCheckPoint = next;
    // Having exactly the required trophies counts as reached.
    reached_ = trophies >= point.trophiesRequire;
    if (Image* img = imgNormalPoint.get()) img->SetEnabled(!reached_);
    if (Image* img = imgUnlockPoint.get()) img->SetEnabled(reached_);
    if (Image* img = imgPointCenter.get()) img->sprite = reached_ ? kUnlockPointSprite : kNormalPointSprite;
    // The bar needs a true successor: passing the same point twice, for instance, hides it.
    const bool hasBar = next.pointId == point.pointId + 1;
    if (GameObject* bar = barUI.get()) bar->SetActive(hasBar);
    if (Image* fill = imgBar.get()) {
        const int span = next.trophiesRequire - point.trophiesRequire;
        // Between points at 100 and 200, 150 trophies give 0.5; 50 gives -0.5 and 250 gives 1.5,
        // which the clamp turns into 0 and 1. A span of zero or less skips the division and is
        // either full or empty.
        float t = span > 0 ? float(trophies - point.trophiesRequire) / float(span)
                           : (trophies >= next.trophiesRequire ? 1.0f : 0.0f);
        fill->SetFillAmount(std::clamp(t, 0.0f, 1.0f));
    }
}

bool UILeagueItem::barShown() const {
    // This reads the bar's own flag, so the answer holds while the item itself is inactive.
    return barUI && barUI->activeSelf();
}

float UILeagueItem::barFill() const {
    return imgBar ? imgBar->fillAmount() : 0.0f;
}

}  // namespace kestrel
