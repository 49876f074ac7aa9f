#pragma once
// One of the home screen's three box slots: the box it holds (or "Empty"), and a "NEW" mark
// with a drop-in when the box has just arrived. Opening boxes is not offered yet: a press
// shows the "Coming Soon" toast.
#include "data/GSBoxData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

namespace kestrel {

class GameObject;
class Image;
class RectTransform;
class Text;
struct BoxData;

class UIBoxItem : public Component {
public:
    static constexpr const char* kBoxSprite = "lobby/box";

    Ref<Text> txtName;
    Ref<Text> txtDetail;
    Ref<Image> imgBox;
    Ref<GameObject> objNew;
    GSBoxData data;
    float animationTimes = 0.5f;

    static UIBoxItem& Build(RectTransform& parent, int slot, glm::vec2 at);

    // `box` is the slot's box kind, null for an empty slot.
    void Init(const GSBoxData& record, const BoxData* box, float animationSeconds);
    bool empty() const { return data.boxId == 0; }
    bool isNew() const { return data.show; }
};

}  // namespace kestrel
