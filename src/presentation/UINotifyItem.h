#pragma once
// One widget of the notification feed: a kill layout and a text layout, shown for the
// notification's duration, then closed and handed back to the feed.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrel {

class GameObject;
class INotifyInGame;
class Image;
class Text;

class UINotifyItem : public Component {
public:
    static constexpr float kScaleSeconds = 0.12f;

    std::vector<Ref<GameObject>> notifyObjs;  // by layout index
    Ref<Text> txtKiller;
    Ref<Text> txtDier;
    Ref<Text> txtNotifyContent;
    // Between the names of a kill: the killer's weapon or skill, else defaultKillIcon.
    Ref<Image> imgCause;
    std::string defaultKillIcon;
    float duration = 0;
    bool isEnable = false;
    // Called once the widget has closed (the feed takes it back).
    std::function<void(UINotifyItem&)> controller;

    void Show(const INotifyInGame& notify);
    void Update() override;

private:
    void Close();
};

}  // namespace kestrel
