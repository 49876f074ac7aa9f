#pragma once
// The short popup shown when a battle room has been joined: the room's shown name and its
// players, a bounce in, then after 1.2 s it grows and fades away and closes.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace kestrel {

class CanvasGroup;
class Image;
class RectTransform;
class Text;
class World;

class MatchFound : public Component {
public:
    static constexpr const char* PopupType = "MatchFound";
    static constexpr int kSortingOrder = 700;

    Ref<Image> imgBackground;
    Ref<RectTransform> transContent;
    Ref<Text> txtContent;
    Ref<CanvasGroup> canvasGroup;
    Event<> OnClosed;

    // An overlay canvas "UIMatchFound" in the active scene, hidden until shown.
    static MatchFound& Build(World& world);
    // "#Room Id:{0} \n#Users: {1}/{2}".
    static std::string ContentText(const std::string& shownRoom, int players, int maxPlayers);

    void Show();
    bool IsShown() const;
    std::string Content() const;

private:
    void Close();
    bool shown_ = false;
};

}  // namespace kestrel
