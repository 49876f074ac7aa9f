// The tutorial battle's result: the account is created here instead of "ENDGAME".
#include "flow/FlowLinks.h"
#include "flow/NetworkMgr.h"
#include "flow/UIGameOver.h"
#include "foundation/GameDataMgr.h"
#include "foundation/TutorialContant.h"
#include "foundation/Util.h"
#include "gameserver/GameServerMgr.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
// The cast is unchecked, so the slot keyed by T must hold a T. The result is null while nothing is
// registered, and callers test for that before use.
template <class T>
T* Registered(World& world) {
    return static_cast<T*>(world.SingletonSlot(typeid(T)).get());
}

void SaveStep(World& world, int step) {
    SettingsStore& store = world.GetOrAddService<SettingsStore>();
    Log::Info("Save_Tutorial_Step:{0}", step);
    store.SetInt(TutorialContant::PREF_TUTORIAL_STEP, step);
    store.Save();
}
}  // namespace

void UIGameOver::RegisterAccount() {
    // The number taken here marks every callback of this attempt as stale once sends_ moves on. A
    // first attempt takes 1, its failure raises sends_ to 2 and a retry takes 3, so a late answer
    // carrying 1 is dropped.
    const int attempt = ++sends_;
    registerProblem_.clear();
    World& w = world();
    if (NetworkMgr* network = NetworkMgr::Of(w)) network->ActiveGameServer();
    GameServerMgr* session = Registered<GameServerMgr>(w);
    if (!session) {
        RegisterFailed(attempt, kRegisterUnreachable);
        return;
    }
    SettingsStore& store = w.GetOrAddService<SettingsStore>();
    const std::string name = store.GetString(TutorialContant::PREF_DISPLAY_NAME, GameServerMgr::DEFAULT_NAME);
    // Read as an int but narrowed to one byte when sent, so the stored value must fit 0 to 255;
    // with nothing stored, hero 1 is used.
    const int hero = store.GetInt(TutorialContant::PREF_HERO_TUTORIAL, 1);
    Ref<UIGameOver> self(this);
    Ref<GameServerMgr> sessionRef(session);
    // "REGISTER" follows every sign-in, also of a device the backend knew: an earlier attempt may
    // have signed in and then failed to create the account. "Exists" is the old-account answer.
    session->RegisterDeviceId(
        name,
        [self, attempt] {
            if (self) self->RegisterFailed(attempt, kRegisterUnreachable);
        },
        [self, sessionRef, attempt, hero](bool) {
            // The screen may be gone or the attempt given up by the time sign-in finishes; going
            // on would create the account a second time alongside a retry.
            if (!self || attempt != self->sends_) return;
            if (!sessionRef) {
                self->RegisterFailed(attempt, kRegisterUnreachable);
                return;
            }
            sessionRef->InitiateAccount(static_cast<std::uint8_t>(hero),
                                        [self, attempt](bool ok, const std::string& text) {
                                            if (self) self->OnRegistered(attempt, ok, text);
                                        });
        });
    // One timeout covers sign-in and account creation together. If the attempt has already failed
    // by now, sends_ has moved on and the watch ends without effect.
    StartRoutine(WatchRegistration(attempt));
}

void UIGameOver::OnRegistered(int attempt, bool ok, const std::string& text) {
    if (attempt != sends_ || isRegisterSuccess) return;
    if (!ok) {
        RegisterFailed(attempt, kRegisterRefused);
        return;
    }
    World& w = world();
    // Success leaves sends_ unchanged, so this flag is what keeps the running timeout, or a
    // repeated answer, from acting on a finished registration.
    isRegisterSuccess = true;
    registerProblem_.clear();
    if (text.empty()) {
        // The account was there already: this battle counts like any other.
        SaveStep(w, TutorialContant::STEP_OLD_ACCOUNT);
        RequestEndGame();
        return;
    }
    auto record = std::make_shared<GSBattleEnd>();
    try {
        *record = json::FromJsonText<GSBattleEnd>(text);
    } catch (const std::exception& e) {
        // The account exists; only the first rewards are not known here (the lobby shows them).
        Util::Loged(e);
    }
    // Set after the parse so that it also holds for the default record that remains when parsing
    // throws.
    record->isEmpty = false;
    SaveStep(w, TutorialContant::STEP_OPEN_BOX);
    if (auto* data = Registered<GameDataMgr>(w)) data->InitiateData();
    OnResult(record);
}

void UIGameOver::RegisterFailed(int attempt, const std::string& why) {
    // The sign-in failure, the refusal and the timeout can each arrive for one attempt. The first
    // one opens the dialog and the rest stop here.
    if (attempt != sends_ || isRegisterSuccess || dialogOpen_ || leaving_) return;
    ++sends_;  // a late answer of this attempt is not taken any more
    registerProblem_ = why;
    Log::Error("The tutorial battle's account was not created: {0}", why);
    dialogOpen_ = true;
    Ref<UIGameOver> self(this);
    FlowLinks::Of(world()).ShowDialog(FlowDialog{kRegisterTitle, why, "Retry",
                                                 [self] {
                                                     if (!self) return;
                                                     // Must be cleared before the retry: RegisterAccount
                                                     // can fail at once when there is no session, and
                                                     // RegisterFailed would then return without showing a
                                                     // dialog.
                                                     self->dialogOpen_ = false;
                                                     self->RegisterAccount();
                                                 },
                                                 "Back",
                                                 [self] {
                                                     if (!self) return;
                                                     self->dialogOpen_ = false;
                                                     self->GoHome();
                                                 }});
}

Routine UIGameOver::WatchRegistration(int attempt) {
    co_await WaitSeconds(kEndGameTimeOut);
    if (attempt == sends_ && !isRegisterSuccess) RegisterFailed(attempt, kRegisterNoAnswer);
}

}  // namespace kestrel
