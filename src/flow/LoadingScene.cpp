/*
 * Runs the start-up: it prepares the data, signs the device in if the tutorial is passed, and
 * loads the matching menu. StartUp queues these as steps on LoadingMgr, while Update counts down
 * the one time-out that guards the waits in ConnectGameServer. When it expires, SignInFailed stops
 * the loading and offers a retry, which goes through StartUp again from the beginning.
 */
#include "flow/LoadingScene.h"

#include "flow/BattleRecordKeeper.h"
#include "flow/FlowLinks.h"
#include "foundation/KestrelConfig.h"
#include "flow/LoadingMgr.h"
#include "flow/NetworkMgr.h"
#include "flow/UIGameOver.h"
#include "foundation/Constant.h"
#include "foundation/TutorialContant.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/ui/UISystem.h"

namespace kestrel {

namespace {
// A frame time subtracted from a count of whole frames leaves a rounding crumb.
constexpr double kTimeEpsilon = 1e-6;

// The unchecked cast relies on the slot being keyed by the same type T. Callers test the result
// for null.
template <class T>
T* Registered(World& world) {
    return static_cast<T*>(world.SingletonSlot(typeid(T)).get());
}
}  // namespace

void LoadingScene::BuildScene(Scene& scene) {
    scene.CreateObject("LoadingScene").AddComponent<LoadingScene>();
}

// The settings flag wins over the stored progress; a device with nothing stored counts as step 0.
bool LoadingScene::TutorialPassed(World& world) {
    KestrelConfig* settings = KestrelConfig::Of(world);
    if (settings && settings->PASS_TUTORIAL) return true;
    SettingsStore& store = world.GetOrAddService<SettingsStore>();
    return TutorialContant::IsPassed(store.GetInt(TutorialContant::PREF_TUTORIAL_STEP, 0));
}

// There is a single slot, so a second call replaces the first. A value of 0 or less arms nothing.
void LoadingScene::SetTimeOut(float seconds, std::function<void()> action) {
    timeOut = seconds;
    OnTimeOut = std::move(action);
}

void LoadingScene::ClearTimeOut() {
    timeOut = 0;
    OnTimeOut = nullptr;
}

void LoadingScene::Start() {
    StartUp();
}

void LoadingScene::Update() {
    if (timeOut <= 0) return;
    timeOut -= world().time().deltaTime;
    // A remainder of, say, 0.0000005 s counts as expired instead of costing one more frame.
    if (timeOut > kTimeEpsilon) return;
    timeOut = 0;
    // The slot is emptied before the call, so an action that sets a new time-out does not have it
    // wiped afterwards.
    std::function<void()> action = std::move(OnTimeOut);
    OnTimeOut = nullptr;
    if (action) action();
}

// Also the retry path, so it clears the old time-out and reads the tutorial state afresh. A passed
// tutorial gives three steps and thus four bar phases of 0.25 s; otherwise two steps and three
// phases.
void LoadingScene::StartUp() {
    ClearTimeOut();
    World& w = world();
    isPassTutorial = TutorialPassed(w);
    Log::Info("Is pass tutorial :{0}", isPassTutorial);
    LoadingMgr* loading = LoadingMgr::Of(w);
    if (!loading) {
        Log::Error("No loading screen; the start-up cannot run");
        return;
    }
    Ref<LoadingScene> self(this);
    std::deque<LoadingMgr::LoadingStep> steps;
    steps.push_back([self]() -> Routine {
        if (!self) return Routine();
        return self->PrepareData();
    });
    if (isPassTutorial) {
        if (NetworkMgr* network = NetworkMgr::Of(w)) network->ActiveGameServer();
        steps.push_back([self]() -> Routine {
            if (!self) return Routine();
            return self->ConnectGameServer();
        });
    }
    const std::string menu = isPassTutorial ? Constant::SCENE_MENU : Constant::SCENE_MENU_TUTORIAL;
    World* pw = &w;
    // Captures the world instead of this component, because the load replaces the scene the
    // component lives in while the step is still waiting.
    steps.push_back([pw, menu]() -> Routine {
        if (LoadingMgr* mgr = LoadingMgr::Of(*pw)) mgr->SetText("Loading...");
        return LoadingMgr::LoadAsyncScene(*pw, menu);
    });
    loading->StartLoading(std::move(steps), true);
    // Added after StartLoading, which would drop it when interrupting an earlier loading. A failed
    // sign-in drops it too, and the retry adds it again.
    loading->OnCompleteLoading.Add([pw] { UISystem::Of(*pw).SetInputEnabled(true); });
}

Routine LoadingScene::PrepareData() {
    if (UIDataMgr* mirror = Registered<UIDataMgr>(world())) mirror->InitData();
    co_await WaitSeconds(kPrepareSeconds);
}

Routine LoadingScene::ConnectGameServer() {
    World& w = world();
    Ref<LoadingScene> self(this);
    SetTimeOut(kAvailableTimeOut, [self] {
        if (self) self->SignInFailed(false);
    });
    auto available = [&w] {
        IBackendClient* client = BackendSystem::Of(w);
        return client && client->available();
    };
    co_await Until(available);
    // Cleared between the two waits, so time spent on availability does not count against the
    // sign-in.
    ClearTimeOut();
    GameServerMgr* session = Registered<GameServerMgr>(w);
    if (!session) {
        Log::Error("No backend session object");
        co_return;
    }
    Ref<GameServerMgr> sessionRef(session);
    session->Authenticate();
    SetTimeOut(kSignInTimeOut, [self] {
        if (self) self->SignInFailed(true);
    });
    // A session object that disappears also ends the wait; the ticket is then skipped below. The
    // reference stays valid because sessionRef lives in the coroutine's frame.
    auto signedIn = [&sessionRef] { return !sessionRef || sessionRef->AttemptSignedIn(); };
    co_await Until(signedIn);
    ClearTimeOut();
    // Every join from now on shows the relay this sign-in's ticket.
    if (sessionRef) RealtimeSystem::Of(w).client().SetJoinTicket(sessionRef->joinTicket);
    BattleRecordKeeper::Of(w);  // listening before any battle, for the relay's records
    UIGameOver::SendPendingResults(w);
}

// The flag selects just the log line; the player sees the same dialog either way. The loading is
// stopped first, so the abandoned steps cannot go on to the menu behind the dialog or run beside
// those of a retry.
void LoadingScene::SignInFailed(bool secondTimeOut) {
    if (secondTimeOut)
        Log::Error("The backend did not sign the device in in time");
    else
        Log::Error("The backend is not available");
    World& w = world();
    if (LoadingMgr* loading = LoadingMgr::Of(w)) loading->StopLoading();
    if (GameServerMgr* session = Registered<GameServerMgr>(w)) session->AbandonAuthentication();
    StopAllRoutines();
    Ref<LoadingScene> self(this);
    FlowLinks::Of(w).ShowDialog(FlowDialog{kErrorTitle,
                                           kErrorText,
                                           kTryAgain,
                                           [self] {
                                               if (self) self->StartUp();
                                           },
                                           {},
                                           {}});
}

}  // namespace kestrel
