#pragma once
// The box detail panel on the home screen: the box's name, its coin range in league 1, its gem
// price (falling while its countdown runs), its countdown length, and the buttons to open it now
// for gems or to start its countdown. The countdown button shows only while no box at all is
// counting down: one countdown at a time.
#include "data/BoxData.h"
#include "data/GSBoxData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Button;
class HomeBoxes;
class Image;
class RectTransform;
class Text;

class UIOpenBox : public Component {
public:
    Ref<RectTransform> transBoard;
    Ref<Text> tmpBoxName, tmpCoin, tmpGem, tmpTimes, tmpToken;
    Ref<Image> imgBox;
    Ref<Button> btnHide, btnClose, btnGem, btnTime;
    GSBoxData gsBoxData;
    BoxData boxData;
    Ref<HomeBoxes> boxes;

    static UIOpenBox& Build(RectTransform& parent);

    void Show(const GSBoxData& slot, const BoxData& kind);
    void Hide();
    bool IsShown() const;
    // The countdown button is offered (no countdown runs anywhere).
    bool OffersCountdown() const;

    void LateUpdate() override;

private:
    void Refresh();
};

}  // namespace kestrel
