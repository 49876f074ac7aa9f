#pragma once
// One of the home screen's three box slots: empty, available (its full countdown time), open
// (the time left and the gem price to finish now, both running every frame) or ready, and a
// "NEW" mark with a drop-in when the box has just arrived. A press goes to `onClick` (the box
// operations of the lobby); unset, it shows the "Coming Soon" toast.
// With the setting UPDATE_GS_BOX the slot re-reads its record from the box configuration by its
// index, and looks its kind up again, before every refresh: whatever changed the configuration
// shows at once (a new arrival drops in once).
#include "data/BoxData.h"
#include "data/GSBoxData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>

#include <functional>

namespace kestrel {

class GameObject;
class Image;
class RectTransform;
class Text;

class UIBoxItem : public Component {
public:
    static constexpr const char* kBoxSprite = "lobby/box";

    Ref<Text> txtName;
    Ref<Text> txtDetail;      // the full time (available), the time left (open), "Open!" (ready)
    Ref<Text> tmpOpenBoxGem;  // the gem price while open
    Ref<Image> imgBox;
    Ref<GameObject> objNew;
    GSBoxData data;
    float animationTimes = 0.5f;
    std::function<void(UIBoxItem&)> onClick;

    enum class State { Empty, Available, Open, Ready };

    static UIBoxItem& Build(RectTransform& parent, int slot, glm::vec2 at);

    // `box` is the slot's box kind, null for an empty slot.
    void Init(const GSBoxData& record, const BoxData* box, float animationSeconds);
    bool empty() const { return data.boxId == 0; }
    bool isNew() const { return data.show; }
    State state() const;
    const BoxData* boxData() const { return hasData ? &box_ : nullptr; }

    void LateUpdate() override;

private:
    void Redraw();
    void Reread();
    BoxData box_{};
    bool hasData = false;
};

}  // namespace kestrel
