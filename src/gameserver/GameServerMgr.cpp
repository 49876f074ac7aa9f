/*
 * Signs the device in, keeps the join ticket, creates the game account when there is none, and
 * fetches the server's configuration. Authenticate waits for the backend, and OnAuthenticated then
 * either fills the lobby mirror and requests the configuration, or registers the account and
 * reloads the loading scene to sign in again. A counter ties each sign-in reply to its attempt, so
 * late replies are dropped. Reply handlers hold a Ref and check it, because the manager may be
 * gone by the time an answer arrives.
 */
#include "gameserver/GameServerMgr.h"

#include "data/GSAuthenticateData.h"
#include "data/HeroesBotConfig.h"
#include "foundation/Constant.h"
#include "foundation/GameDataMgr.h"
#include "foundation/KestrelConfig.h"
#include "foundation/TutorialContant.h"
#include "foundation/Util.h"
#include "gameserver/GSRequest.h"
#include "gameserver/UIDataMgr.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/SettingsStore.h"

namespace kestrel {

namespace {
// The world's registered manager of type T (null when none has registered).
template <class T>
T* Registered(World& world) {
    // The slot is looked up by typeid(T), and the unchecked cast relies on that.
    return static_cast<T*>(world.SingletonSlot(typeid(T)).get());
}
}  // namespace

void GameServerMgr::Initiate() {
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

SettingsStore& GameServerMgr::Settings() {
    return world().GetOrAddService<SettingsStore>();
}

bool GameServerMgr::BackendReady() {
    IBackendClient* client = BackendSystem::Of(world());
    // Having a client is not enough; it must also report itself available.
    return client && client->available();
}

void GameServerMgr::Authenticate() {
    // Stops an attempt still waiting for the backend. One whose request is already out cannot be
    // stopped this way, so the raised counter disowns its reply: with attempt 1 sent and a second
    // call made, the counter is 2 and the reply for 1 is ignored.
    if (authRoutine_) StopRoutine(authRoutine_);
    authRoutine_ = StartRoutine(DoAuthenticate(++authAttempt_));
}

void GameServerMgr::AbandonAuthentication() {
    if (authRoutine_) StopRoutine(authRoutine_);
    authRoutine_ = 0;
    // Raising the counter without starting a routine leaves no attempt that matches, so a reply
    // still under way is dropped.
    ++authAttempt_;
}

Routine GameServerMgr::DoAuthenticate(int attempt) {
    co_await Until([this] { return BackendReady(); });
    // The wait is over, so there is no routine left to stop; from here only the attempt number can
    // rule the reply out.
    authRoutine_ = 0;
    Ref<GameServerMgr> self(this);
    BackendSystem::Of(world())->AuthenticateDevice("", [self, attempt](const BackendReply& reply) {
        GameServerMgr* mgr = self.get();
        if (!mgr) return;
        if (attempt != mgr->authAttempt_) {
            Log::Warning("Sign-in reply of an abandoned attempt ignored");
            return;
        }
        // Recorded only after a full sign-in. The path that first has to create the account
        // returns false and counts once the reloaded scene signs in.
        if (mgr->OnAuthenticated(reply)) mgr->signedInAttempt_ = attempt;
    });
}

bool GameServerMgr::OnAuthenticated(const BackendReply& reply) {
    if (reply.HasErrors()) return false;  // the loading scene's time-out reports it
    // The ticket is taken before the account is looked at, so it is stored even when the steps
    // below return false. A missing ticket becomes empty, and an expiry that is absent or not an
    // integer becomes 0.
    joinTicket = reply.GetString("joinTicket").value_or("");
    const auto expires = reply.body.find("joinTicketExpiresAt");
    joinTicketExpiresAt =
        expires != reply.body.end() && expires->is_number_integer() ? expires->get<std::int64_t>() : 0;
    const std::int64_t initiated = reply.GetScriptDataInt("IsInitiateAccount").value_or(0);
    Log::Info("Account Initiate :{0}", initiated);
    // A reply without "IsInitiateAccount" counts as 0 and takes the account-creating path below.
    if (initiated == 1) {
        const std::string text = reply.GetScriptDataJSON("authenticateData");
        if (text.empty()) {
            Log::Error("Error, Authen has error");
            return false;
        }
        GSAuthenticateData data;
        try {
            data = json::FromJsonText<GSAuthenticateData>(text);
        } catch (const std::exception& e) {
            Util::Loged(e);
            return false;
        }
        // Reached only with readable account data, so a malformed reply changes neither the user
        // id nor the mirror.
        localUserId = reply.GetString("userId").value_or("");
        if (UIDataMgr* mirror = Registered<UIDataMgr>(world())) mirror->DecompressAuthenData(data);
        GetServerConfig();
        return true;
    }

    // The device is known but its game account was never made: make it, then load again.
    const int hero = Settings().GetInt(TutorialContant::PREF_HERO_TUTORIAL, 0);
    Ref<GameServerMgr> self(this);
    // Success here includes an account that already exists, as InitiateAccount reports it that
    // way; the reload then signs in to it.
    InitiateAccount(static_cast<std::uint8_t>(hero), [self](bool success, const std::string&) {
        GameServerMgr* mgr = self.get();
        if (!success || !mgr) return;
        SettingsStore& settings = mgr->Settings();
        // Stored and saved before the scene load, so the reloaded scene can already read the
        // tutorial as finished.
        settings.SetInt(TutorialContant::PREF_TUTORIAL_STEP, kTutorialFinishedStep);
        settings.Save();
        mgr->world().scenes().LoadScene(Constant::SCENE_LOADING);
    });
    return false;
}

// Ticket and expiry are replaced together or not at all, so a failed renewal keeps the old pair.
// `done` gets false without a client, on an unusable reply, and when the manager is gone.
void GameServerMgr::RenewJoinTicket(std::function<void(bool)> done) {
    IBackendClient* client = BackendSystem::Of(world());
    if (!client) {
        if (done) done(false);
        return;
    }
    Ref<GameServerMgr> self(this);
    client->RenewJoinTicket([self, done = std::move(done)](const BackendReply& reply) {
        GameServerMgr* mgr = self.get();
        const std::optional<std::string> ticket = reply.GetString("joinTicket");
        // The renewal reply names this member "expiresAt", while the sign-in reply uses
        // "joinTicketExpiresAt".
        const auto expires = reply.body.find("expiresAt");
        const bool ok = mgr && !reply.HasErrors() && ticket && !ticket->empty() &&
                        expires != reply.body.end() && expires->is_number_integer();
        if (ok) {
            mgr->joinTicket = *ticket;
            mgr->joinTicketExpiresAt = expires->get<std::int64_t>();
        } else {
            Log::Warning("The join ticket was not renewed: {0}", reply.ErrorsJSONString());
        }
        if (done) done(ok);
    });
}

void GameServerMgr::RegisterDeviceId(const std::string& displayName, std::function<void()> OnFailedEvent,
                                     std::function<void(bool)> OnOldPlayer) {
    StartRoutine(IRegister(displayName.empty() ? DEFAULT_NAME : displayName, std::move(OnFailedEvent),
                           std::move(OnOldPlayer)));
}

// The parameters are taken by value because the routine outlives the call that started it;
// references could dangle after the wait.
Routine GameServerMgr::IRegister(std::string displayName, std::function<void()> OnFailedEvent,
                                 std::function<void(bool)> OnOldPlayer) {
    co_await Until([this] { return BackendReady(); });
    BackendSystem::Of(world())->AuthenticateDevice(
        displayName, [OnFailedEvent, OnOldPlayer](const BackendReply& reply) {
            if (reply.HasErrors()) {
                if (OnFailedEvent) OnFailedEvent();
                return;
            }
            const bool newPlayer = reply.GetBool("newPlayer").value_or(false);
            Log::Info("New player :{0}", newPlayer);
            // Runs for new and known players alike, with the flag turned round: "newPlayer" true
            // gives false. A reply without the member counts as an old player.
            if (OnOldPlayer) OnOldPlayer(!newPlayer);
        });
}

// Despite its name, `OnSuccess` also hears of failures, through its first argument. Without a
// backend client it is not run.
void GameServerMgr::InitiateAccount(std::uint8_t heroUsing,
                                    std::function<void(bool, const std::string&)> OnSuccess) {
    IBackendClient* client = GSRequest::Client(world());
    if (!client) return;
    client->LogEvent("REGISTER", {{"heroId", heroUsing}}, [OnSuccess](const BackendReply& reply) {
        if (!OnSuccess) return;
        if (!reply.HasErrors()) {
            OnSuccess(true, reply.GetScriptDataJSON("response"));
            return;
        }
        const std::int64_t code = reply.GetErrorInt("ErrorCode").value_or(0);
        // An account that already exists counts as success, so sending the registration again does
        // no harm; the text is empty in that case.
        OnSuccess(code == kAccountExistsErrorCode, std::string());
    });
}

void GameServerMgr::GetServerConfig() {
    if (hasConfig) return;
    hasConfig = true;  // before sending: a failed request is not repeated in this run
    const int version = Settings().GetInt(VERSION_CONFIG, 0);
    Log::Info("Get version config: {0}", version);
    IBackendClient* client = GSRequest::Client(world());
    if (!client) return;
    Ref<GameServerMgr> self(this);
    client->LogEvent("STATCONFIG", {{"version", version}}, [self](const BackendReply& reply) {
        GameServerMgr* mgr = self.get();
        if (!mgr || reply.HasErrors()) return;
        const std::string text = reply.GetScriptDataJSON("response");
        Log::Info("Json config:{0}", text);
        // An empty "response" leaves the local tables and appliedConfigVersion alone, but the
        // version below is still stored.
        if (!text.empty()) {
            try {
                mgr->gsDataConfig = json::FromJsonText<GSDataConfig>(text);
            } catch (const std::exception& e) {
                // Its version is not stored either, so the next run asks again.
                Util::Loged(e);
                return;
            }
            // The targets are looked up now rather than when the request was sent, so managers
            // that registered in between are included.
            mgr->gsDataConfig.ConvertData(mgr->ConfigTargets());
            mgr->appliedConfigVersion = static_cast<int>(reply.GetScriptDataInt("version").value_or(0));
        }
        KestrelConfig* settings = KestrelConfig::Of(mgr->world());
        // With GET_CONFIG_ON_LOAD set, the served version is not stored and the next run sends the
        // old number again. With 3 stored and 5 served, the next request sends 5 when the flag is
        // off and 3 when it is on. A missing KestrelConfig counts as off.
        if (!settings || !settings->GET_CONFIG_ON_LOAD) {
            const std::int64_t served = reply.GetScriptDataInt("version").value_or(0);
            SettingsStore& store = mgr->Settings();
            store.SetInt(VERSION_CONFIG, static_cast<int>(served));
            store.Save();
        }
    });
}

GSDataConfig::Targets GameServerMgr::ConfigTargets() {
    GSDataConfig::Targets targets = ConfigTargetsOf(world());
    // The handler belongs to this manager, so the static ConfigTargetsOf cannot fill it in and
    // leaves it empty.
    targets.applyAIConfigs = applyAIConfigs;
    return targets;
}

GSDataConfig::Targets GameServerMgr::ConfigTargetsOf(World& world) {
    GSDataConfig::Targets targets;
    UIDataMgr* lobby = Registered<UIDataMgr>(world);
    GameDataMgr* battle = Registered<GameDataMgr>(world);
    if (lobby && lobby->heroesData) {
        // The lambda holds its own share of the hero data, which keeps it alive as long as the
        // targets. Without it heroModel stays empty and has to be tested before use.
        std::shared_ptr<HeroesDataConfig> heroes = lobby->heroesData;
        targets.heroModel = [heroes](HeroType type) { return heroes->GetHeroData(type); };
    }
    if (lobby) {
        // These are plain pointers that own nothing: use the targets while the managers still hold
        // their tables, and expect a null entry where a table is absent.
        targets.weaponTables.push_back(lobby->allCommonSkillConfigs.get());
        targets.skillTables.push_back(lobby->privateSkillsConfig.get());
    }
    if (battle) {
        targets.weaponTables.push_back(battle->commonSkills.get());
        targets.skillTables.push_back(battle->privateSkill.get());
        // Bot tuning comes from the battle's manager alone, so botConfig stays null while only the
        // lobby's is registered.
        targets.botConfig = battle->HeroesBotConfig.get();
    }
    // Points at the list inside KestrelConfig, so new names replace it in place.
    if (KestrelConfig* settings = KestrelConfig::Of(world)) targets.botNames = &settings->botNameArray;
    return targets;
}

}  // namespace kestrel
