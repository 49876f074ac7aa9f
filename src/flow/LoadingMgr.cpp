/*
 * Builds the loading canvas and runs a queue of coroutine steps behind it. StartLoading shows the
 * picture and starts RunSteps, which alternates timed bar phases with the queued steps and then
 * hands over to Finish for the optional fade and the completion callbacks. OnCompleteLoading
 * belongs to the loading in progress: subscribe after StartLoading, because interrupting a running
 * loading clears the list.
 */
#include "flow/LoadingMgr.h"

#include "foundation/KestrelConfig.h"
#include "flow/FlowUI.h"
#include "platform/ui/UIKit.h"
#include "foundation/Constant.h"
#include "foundation/GameMode.h"
#include "foundation/Util.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <exception>

namespace kestrel {

LoadingMgr& LoadingMgr::Build(World& world, const std::string& version) {
    RectTransform& root = flowui::Canvas(world, "UILoading", kSortingOrder);
    GameObject& object = root.gameObject();
    CanvasGroup& group = object.AddComponent<CanvasGroup>();
    RectTransform& picture = UIKit::Stretch(root, "LoadingImage");
    picture.gameObject().AddComponent<Image>().SetColor(Color{0.06f, 0.08f, 0.13f, 1});
    Text& title = UIKit::AddText(UIKit::Centered(picture, "Title", {0, 160}, {1200, 160}), "KESTREL", 120,
                                Color{1.0f, 0.78f, 0.2f, 1});
    (void)title;
    Text& caption = UIKit::AddText(UIKit::Centered(picture, "TxtLoading", {0, -300}, {1200, 60}), "", 40);
    RectTransform& bar = UIKit::Centered(picture, "Bar", {0, -370}, {1000, 28});
    bar.gameObject().AddComponent<Image>().SetColor(Color{0.15f, 0.17f, 0.24f, 1});
    Image& fill = UIKit::Stretch(bar, "Fill").gameObject().AddComponent<Image>();
    fill.SetColor(Color{0.25f, 0.75f, 0.35f, 1});
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = Image::Left;
    fill.SetFillAmount(0);
    RectTransform& versionRt = picture.CreateChild("TxtVersion");
    // Anchor and pivot both sit at the bottom right corner, so the position {-30, 20} is an inset
    // of 30 to the left and 20 up at any screen size.
    versionRt.SetAnchors({1, 0}, {1, 0});
    versionRt.SetPivot({1, 0});
    versionRt.SetAnchoredPosition({-30, 20});
    versionRt.SetSizeDelta({400, 40});
    Text& versionText = UIKit::AddText(versionRt, version, 28, Color{0.7f, 0.72f, 0.8f, 1});

    // The object stays inactive while the component is added and its references are set, so
    // nothing that waits for activation sees them half filled.
    object.SetActive(false);
    LoadingMgr& mgr = object.AddComponent<LoadingMgr>();
    mgr.txtVersion = versionText;
    mgr.txtLoading = caption;
    mgr.imgLoadingFill = fill;
    mgr.canvasGroup = group;
    mgr.objLoadingImage = picture.gameObject().ref();
    world.scenes().DontDestroyOnLoad(object);
    object.SetActive(true);
    // Hidden until a loading starts.
    group.SetAlpha(0);
    group.blocksRaycasts = false;
    picture.gameObject().SetActive(false);
    return mgr;
}

LoadingMgr* LoadingMgr::Of(World& world) {
    return static_cast<LoadingMgr*>(world.SingletonSlot(typeid(LoadingMgr)).get());
}

// A duplicate that is not the registered instance is left alone. The fallbacks serve an object
// whose references were not set: the group on the same object and the first child as the picture.
void LoadingMgr::Initiate() {
    if (!IsInstance()) return;
    world().scenes().DontDestroyOnLoad(gameObject());
    if (!canvasGroup) canvasGroup = gameObject().GetComponent<CanvasGroup>();
    if (!objLoadingImage && transform().childCount() > 0)
        objLoadingImage = transform().GetChild(0)->gameObject().ref();
    if (KestrelConfig* settings = KestrelConfig::Of(world()); settings && txtVersion)
        txtVersion->SetText(settings->VERSION);
}

// Still true during the fade-out, until the alpha reaches 0 or the picture is switched off.
bool LoadingMgr::IsShown() const {
    const CanvasGroup* group = canvasGroup.get();
    return group && group->alpha() > 0 && objLoadingImage && objLoadingImage->activeSelf();
}

float LoadingMgr::Fill() const {
    return imgLoadingFill ? imgLoadingFill->fillAmount() : 0.0f;
}

std::string LoadingMgr::Caption() const {
    return txtLoading ? txtLoading->text() : std::string();
}

void LoadingMgr::SetText(const std::string& text) {
    if (Text* label = txtLoading.get()) label->SetText(text);
}

void LoadingMgr::StartLoading(std::deque<LoadingStep> steps, bool autoHide) {
    if (running_) StopLoading();
    isLoadingDone_ = false;
    steps_ = std::move(steps);
    isAutoHide = autoHide;
    if (GameObject* picture = objLoadingImage.get()) picture->SetActive(true);
    if (CanvasGroup* group = canvasGroup.get()) {
        // A fade left over from HideLoading would go on lowering the alpha and switch the picture
        // off in the middle of the new loading.
        TweenSystem::Of(world()).KillTarget(group);
        group->SetAlpha(1);
        group->blocksRaycasts = true;
    }
    if (Image* fill = imgLoadingFill.get()) fill->SetFillAmount(0);
    running_ = StartRoutine(RunSteps());
}

// Leaves the picture, the alpha and the touch blocking as they are, so an interrupted loading
// stays on screen until HideLoading is called.
void LoadingMgr::StopLoading() {
    if (running_) StopRoutine(running_);
    running_ = 0;
    steps_.clear();
    OnCompleteLoading.Clear();
}

// The queue must be filled before this starts, since the phase length comes from its size. With
// two steps there are three phases of about 0.333 s; at 0.02 s a frame each takes 17 frames and
// adds 0.34 to the bar. The bar stands still while a step runs, and an empty queue gives a single
// phase of 1 s.
Routine LoadingMgr::RunSteps() {
    const int n = static_cast<int>(steps_.size());
    const float phase = 1.0f / static_cast<float>(n + 1);
    for (int p = 0; p <= n; ++p) {
        float elapsed = 0;
        while (elapsed < phase) {
            co_await NextFrame{};
            const float dt = world().time().deltaTime;
            elapsed += dt;
            if (Image* fill = imgLoadingFill.get()) fill->SetFillAmount(fill->fillAmount() + dt);
        }
        if (p < n && !steps_.empty()) {
            // Moved into a local so that the callable and its captures live in this coroutine's
            // frame for as long as the routine it returned is awaited.
            LoadingStep step = std::move(steps_.front());
            steps_.pop_front();
            if (step) co_await step();
        }
    }
    // Reset before Finish: a completion callback may call StartLoading, which would otherwise take
    // this loading for a running one and stop the very routine it is called from.
    running_ = 0;
    Finish();
}

void LoadingMgr::Finish() {
    // The fade starts before the callbacks run, so a callback that begins a new loading can cancel
    // it and keep the screen opaque.
    if (isAutoHide) HideLoading();
    // Raised once and cleared; a subscriber that starts a new loading adds to a fresh list.
    Event<> callbacks = std::move(OnCompleteLoading);
    OnCompleteLoading.Clear();
    try {
        callbacks.Invoke();
    } catch (const std::exception& e) {
        Util::Loged(e);
    }
    isLoadingDone_ = true;
}

void LoadingMgr::HideLoading() {
    CanvasGroup* group = canvasGroup.get();
    if (!group) return;
    // The fade may end after this component is gone, hence the Ref checked in the callback.
    // Touches stay blocked until then, kFadeSeconds after the call.
    Ref<LoadingMgr> self(this);
    TweenSystem::Of(world()).KillTarget(group);
    TweenSystem::Of(world()).Fade(*group, 0.0f, kFadeSeconds).OnComplete([self] {
        LoadingMgr* mgr = self.get();
        if (!mgr) return;
        if (CanvasGroup* g = mgr->canvasGroup.get()) g->blocksRaycasts = false;
        if (GameObject* picture = mgr->objLoadingImage.get()) picture->SetActive(false);
    });
}

// Missing settings count as an ordinary battle. Auto-hide is off, so the screen stays up after the
// last step until HideLoading is called.
void LoadingMgr::ShowLoadingGameScene() {
    World* w = &world();
    KestrelConfig* settings = KestrelConfig::Of(world());
    const bool training = settings && settings->GAME_MODE == GameMode::HERO_TRAINNING;
    const std::string scene = training ? Constant::SCENE_GAME_TUTORIAL : Constant::SCENE_GAME;
    std::deque<LoadingStep> steps;
    steps.push_back([w, scene]() { return LoadAsyncScene(*w, scene); });
    steps.push_back([]() -> Routine { co_await WaitSeconds(kGameSceneWait); });
    StartLoading(std::move(steps), false);
}

// The name is taken by value because the coroutine still needs it after suspending. A refused load
// ends the step at once instead of waiting for a scene that is not coming.
Routine LoadingMgr::LoadAsyncScene(World& world, std::string sceneName) {
    if (!world.scenes().LoadScene(sceneName)) co_return;
    World* w = &world;
    auto loaded = [w, sceneName] {
        // The name alone is not enough: when a scene is loaded again over itself, it matches
        // before the new copy is in.
        return !w->scenes().loadPending() && w->scenes().activeScene().name() == sceneName;
    };
    co_await Until(loaded);
}

}  // namespace kestrel
