/*
 * Builds a speech bubble on a canvas of its own and shows one line in it for a short while. Build
 * wires the references and fills the picture list once, Show writes the line and starts a
 * countdown, and Update hides the bubble when that runs out. Hiding only sets the canvas group's
 * alpha to 0: the object stays active, so Update goes on running.
 */
#include "tutorial/ConversationManager.h"

#include "flow/FlowUI.h"
#include "foundation/EnumNames.h"
#include "gameserver/UIDataMgr.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

namespace kestrel {

ConversationManager& ConversationManager::Build(World& world) {
    using namespace UIKit;
    RectTransform& root = flowui::Canvas(world, "Conversation", kSortingOrder);
    CanvasGroup& group = root.gameObject().AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    RectTransform& bubble = Child(root, "Bubble", {0.5f, 1}, {0, -60}, {1100, 150});
    AddImage(bubble, Color{1, 1, 1, 0.95f}, "", false);
    RectTransform& avatarRt = Child(bubble, "Avatar", {0, 0.5f}, {20, 10}, {130, 130});
    AddImage(avatarRt, Color{0.95f, 0.6f, 0.15f, 1}, "", false);
    Image& avatar =
        AddImage(Child(avatarRt, "Picture", {0.5f, 0.5f}, {0, 0}, {120, 120}), Color::White(), "", false);
    avatar.preserveAspect = true;
    Text& avatarName =
        AddText(Child(avatarRt, "Name", {0.5f, 0}, {0, -16}, {160, 30}), "", 24, Color{0.1f, 0.1f, 0.15f, 1});
    Text& line =
        AddText(Child(bubble, "Text", {0, 0.5f}, {200, 0}, {880, 130}), "", 44, Color{0.1f, 0.1f, 0.15f, 1});
    ConversationManager& manager = root.gameObject().AddComponent<ConversationManager>();
    manager.canvas = group;
    manager.avatar = avatar;
    manager.avatarName = avatarName;
    if (auto* mirror = static_cast<UIDataMgr*>(world.SingletonSlot(typeid(UIDataMgr)).get());
        mirror && mirror->HeroesData()) {
        // Eight empty entries come first, so a hero type absent from the account data leaves its
        // own slot empty and shifts no other; type 3 lands at index 2.
        manager.sprAvatars.assign(8, std::string());
        for (const auto& model : mirror->HeroesData()->heroesData) {
            const int index = static_cast<int>(model->heroType) - 1;
            if (index >= 0 && index < 8)
                manager.sprAvatars[static_cast<std::size_t>(index)] = model->Avatar().key;
        }
    }
    manager.bubble = bubble;
    manager.text = line;
    group.SetAlpha(0);
    return manager;
}

void ConversationManager::Show(const std::string& line) {
    last_ = line;
    const int index = static_cast<int>(hero) - 1;
    // Without account data in Build the list is empty and this branch logs for every hero; the
    // name and the line are still shown, only the picture stays as it was.
    if (index < 0 || index >= static_cast<int>(sprAvatars.size()))
        Log::Error("Invalid avatar {0}", ToString(hero));
    else if (Image* a = avatar.get())
        a->sprite = sprAvatars[static_cast<std::size_t>(index)];
    if (Text* name = avatarName.get()) name->SetText(ToString(hero));
    if (Text* t = text.get()) t->SetText(line);
    if (CanvasGroup* group = canvas.get()) group->SetAlpha(1);
    if (RectTransform* b = bubble.get()) {
        TweenSystem& tweens = TweenSystem::Of(world());
        // A line shown during the last one's pop would otherwise leave two tweens writing the same
        // scale.
        tweens.KillTarget(&b->transform());
        b->transform().SetLocalScale(glm::vec3(0.75f));
        tweens.Scale(b->transform(), 1.0f, animationTimes).SetEase(Ease::InOutBounce);
    }
    // With the defaults 0.2 + 0.5 = 0.7 s from now. It is set, not added, so a new line restarts
    // the wait.
    hideIn_ = animationTimes + showTimes;
}

bool ConversationManager::IsShown() const {
    const CanvasGroup* group = canvas.get();
    return group && group->alpha() > 0.5f;
}

void ConversationManager::Update() {
    if (hideIn_ <= 0) return;
    hideIn_ -= world().time().deltaTime;
    if (hideIn_ > 0) return;
    if (CanvasGroup* group = canvas.get()) group->SetAlpha(0);
}

}  // namespace kestrel
