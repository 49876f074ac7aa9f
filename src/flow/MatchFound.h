#pragma once
// The short popup shown when a battle room has been joined: the room's shown name and its
// players. On the engine's tweens: the popup moves 4000 units back; the background fades from
// transparent to 0.75 in 0.5 s while the content bounces from scale 1.85 down to 1 in 0.25 s;
// after 1.2 s the content grows to 1.5 in 0.4 s while the popup fades out in 0.5 s, and the end
// of the growing closes it (OnClosed).
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec3.hpp>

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
    static constexpr float kDepthBack = 4000.0f;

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
    bool placed_ = false;
    glm::vec3 rest_{0.0f};
};

}  // namespace kestrel
