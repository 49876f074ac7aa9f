#pragma once
// The training's speech bubble: the hero's avatar and a line of text, popping in with a bounce
// and hidden again showTimes after the last line.
#include "foundation/HeroType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace kestrel {

class CanvasGroup;
class Image;
class RectTransform;
class Text;
class World;

class ConversationManager : public Component {
public:
    static constexpr int kSortingOrder = 90;
    float showTimes = 0.5f;
    float animationTimes = 0.2f;
    HeroType hero = HeroType::Tom;

    // The heroes' pictures, hero type - 1 (from the account mirror's hero models).
    std::vector<std::string> sprAvatars;

    Ref<CanvasGroup> canvas;
    Ref<Image> avatar;
    Ref<Text> avatarName;
    Ref<RectTransform> bubble;
    Ref<Text> text;

    static ConversationManager& Build(World& world);

    void Show(const std::string& line);
    bool IsShown() const;
    const std::string& LastLine() const { return last_; }

    void Update() override;

private:
    float hideIn_ = 0;
    std::string last_;
};

}  // namespace kestrel
