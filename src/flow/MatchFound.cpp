/*
 * Builds and plays a popup that tells the player which room was joined and how full it is. Build
 * makes the object tree and leaves it invisible. Show fills in the text from the realtime client's
 * current room and starts the tweens, and the end of the content's growing tween calls Close,
 * which raises OnClosed. The flag shown_ ties these together, so Close acts once for each Show.
 */
#include "flow/MatchFound.h"

#include "flow/FlowUI.h"
#include "flow/NetworkMgr.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/net/RealtimeClient.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIKit.h"

#include <fmt/format.h>

namespace kestrel {

MatchFound& MatchFound::Build(World& world) {
    RectTransform& root = flowui::Canvas(world, "UIMatchFound", kSortingOrder);
    CanvasGroup& group = root.gameObject().AddComponent<CanvasGroup>();
    Image& background = UIKit::Stretch(root, "Background").gameObject().AddComponent<Image>();
    background.SetColor(Color{0, 0, 0, 0});
    RectTransform& content = UIKit::Centered(root, "Content", {0, 0}, {900, 360});
    content.gameObject().AddComponent<Image>().SetColor(Color{0.12f, 0.35f, 0.62f, 0.95f});
    Text& title = UIKit::AddText(UIKit::Centered(content, "Title", {0, 100}, {860, 100}), "MATCH FOUND", 72,
                                 Color{1.0f, 0.85f, 0.25f, 1});
    (void)title;
    Text& text = UIKit::AddText(UIKit::Centered(content, "TxtContent", {0, -50}, {860, 160}), "", 44);
    MatchFound& popup = root.gameObject().AddComponent<MatchFound>();
    popup.imgBackground = background;
    popup.transContent = content;
    popup.txtContent = text;
    popup.canvasGroup = group;
    group.SetAlpha(0);
    // The canvas stays in the scene while hidden, so alpha 0 is not enough: it must also stop
    // taking pointer input.
    group.blocksRaycasts = false;
    return popup;
}

std::string MatchFound::ContentText(const std::string& shownRoom, int players, int maxPlayers) {
    return fmt::format("#Room Id:{0} \n#Users: {1}/{2}", shownRoom, players, maxPlayers);
}

bool MatchFound::IsShown() const {
    return shown_;
}

std::string MatchFound::Content() const {
    return txtContent ? txtContent->text() : std::string();
}

void MatchFound::Show() {
    shown_ = true;
    const Room* room = RealtimeSystem::Of(world()).client().currentRoom();
    // Room "123456-9f3a0c" with 3 of 15 players reads "#Room Id:123456 \n#Users: 3/15"; with no
    // current room the id is empty and the count is 0/15.
    if (Text* text = txtContent.get())
        text->SetText(
            room ? ContentText(NetworkMgr::ShownRoomName(room->name), room->playerCount(), room->maxPlayers)
                 : ContentText("", 0, NetworkMgr::MAX_PLAYER));
    // 4000 units back from where it was built, however often it is shown.
    if (!placed_) {
        // Taken on the first Show only. Read again later, it would already hold the shifted place,
        // and z would go from 0 to -4000 to -8000.
        rest_ = transform().localPosition();
        placed_ = true;
    }
    transform().SetLocalPosition({rest_.x, rest_.y, rest_.z - kDepthBack});
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTarget(&transform());
    CanvasGroup* group = canvasGroup.get();
    if (group) {
        group->SetAlpha(1);
        group->blocksRaycasts = true;
    }
    if (Image* background = imgBackground.get()) {
        tweens.KillTarget(background);
        background->SetColor(background->color().WithAlpha(0));
        tweens.Fade(*background, 0.75f, 0.5f);
    }
    Ref<MatchFound> self(this);
    if (RectTransform* content = transContent.get()) {
        Transform& t = content->transform();
        // Tweens of an earlier Show may still run here; the old growing tween's completion would
        // close this showing too soon.
        tweens.KillTarget(&t);
        t.SetLocalScale(glm::vec3(1.85f));
        tweens.Scale(t, 1.0f, 0.25f).SetEase(Ease::OutBounce);
        // Closes the popup 1.2 + 0.4 = 1.6 s after Show. The callback holds a Ref and tests it,
        // since the popup may be destroyed before then.
        tweens.Scale(t, 1.5f, 0.4f).SetDelay(1.2f).OnComplete([self] {
            if (self) self->Close();
        });
    } else {
        // Without content there is no tween to end the popup, so it closes now and OnClosed still
        // reaches whoever waits for it.
        Close();
        return;
    }
    if (group) {
        tweens.KillTarget(group);
        tweens.Fade(*group, 0.0f, 0.5f).SetDelay(1.2f);
    }
}

void MatchFound::Close() {
    if (!shown_) return;
    // Cleared before OnClosed is raised, so a handler sees IsShown() as false and may call Show
    // again.
    shown_ = false;
    if (CanvasGroup* group = canvasGroup.get()) {
        group->SetAlpha(0);
        group->blocksRaycasts = false;
    }
    OnClosed.Invoke();
}

}  // namespace kestrel
