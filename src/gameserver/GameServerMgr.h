#pragma once
// The device's session with the game-server backend: sign-in, account creation after the
// tutorial battle, and the server configuration laid over the local tables once per run.
//
// Device settings ("VERSION_CONFIG", the tutorial's "PREF_STEP" and "PREF_HERO") live in the
// world's SettingsStore service (created in the user's data folder on first use).
#include "foundation/SingletonComponent.h"
#include "gameserver/GSDataConfig.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kestrel {

class IBackendClient;
struct BackendReply;
class SettingsStore;

class GameServerMgr : public SingletonComponent<GameServerMgr> {
public:
    static constexpr const char* DEFAULT_NAME = "Anonymous";
    static constexpr const char* VERSION_CONFIG = "VERSION_CONFIG";
    static constexpr int kTutorialFinishedStep = 1000;
    static constexpr int kAccountExistsErrorCode = 101;

    std::string localUserId;
    // Renewed before a join when less than this is left of the ticket.
    static constexpr std::int64_t kTicketRenewMarginSeconds = 600;

    // The backend's join ticket from the last sign-in or renewal (empty: it gives none), for the
    // relay, and when it expires (unix seconds; 0: not told).
    std::string joinTicket;
    std::int64_t joinTicketExpiresAt = 0;
    GSDataConfig gsDataConfig;
    bool hasConfig = false;
    int appliedConfigVersion = 0;  // of the server's tables applied to this world (0: none)

    // Where the bot AI tunings of the configuration go (the bot library sets it); unset, they
    // are not applied.
    std::function<void(const std::vector<GSAIConfig>&)> applyAIConfigs;

    bool IsAuthenticate() const { return !localUserId.empty(); }

    // Registered instance only: kept across scene loads.
    void Initiate() override;
    // Starts the sign-in routine; returns at once. Each call is a new attempt: the reply of an
    // earlier attempt that is still on its way is ignored when it comes.
    void Authenticate();
    // Gives the current attempt up (its reply, if any comes, is ignored).
    void AbandonAuthentication();
    // The current attempt's reply has been applied to the account mirror.
    bool AttemptSignedIn() const { return signedInAttempt_ != 0 && signedInAttempt_ == authAttempt_; }
    // Signs the device in under `displayName` (DEFAULT_NAME when empty): OnFailedEvent on an
    // error, else OnOldPlayer(true when the device already had an account).
    void RegisterDeviceId(const std::string& displayName, std::function<void()> OnFailedEvent,
                          std::function<void(bool)> OnOldPlayer);
    // "REGISTER" with the hero: OnSuccess(true, the reply's "response" text), or on an error
    // OnSuccess(error code was 101, "").
    void InitiateAccount(std::uint8_t heroUsing, std::function<void(bool, const std::string&)> OnSuccess);
    // The ticket runs out within the renewal margin of `nowSeconds` (or has run out).
    bool JoinTicketDue(std::int64_t nowSeconds) const {
        return !joinTicket.empty() && joinTicketExpiresAt > 0 &&
               joinTicketExpiresAt - nowSeconds < kTicketRenewMarginSeconds;
    }
    // Asks the backend for a fresh ticket; `done(true)` once it is in `joinTicket`, `done(false)`
    // when the backend gave none (the old ticket stays).
    void RenewJoinTicket(std::function<void(bool)> done);
    // Requests and applies the configuration, once per run.
    void GetServerConfig();

    // The tables the configuration is laid over, from the world's managers and settings.
    GSDataConfig::Targets ConfigTargets();
    // The same for any world, with no AI hook (the caller gives its own).
    static GSDataConfig::Targets ConfigTargetsOf(World& world);

private:
    Routine DoAuthenticate(int attempt);
    Routine IRegister(std::string displayName, std::function<void()> OnFailedEvent,
                      std::function<void(bool)> OnOldPlayer);
    bool BackendReady();
    // True when the reply filled the account mirror.
    bool OnAuthenticated(const BackendReply& reply);
    int authAttempt_ = 0;
    int signedInAttempt_ = 0;
    RoutineId authRoutine_ = 0;
    SettingsStore& Settings();
};

}  // namespace kestrel
