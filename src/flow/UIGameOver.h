#pragma once
// The result screen of a battle: the outcome (Defeated or Victory, the rank, the killer), the
// "ENDGAME" request with the rank, then on continue the reward panel in "EmptyScene" (rank,
// trophies, coins, the box won), and home (through "LoadingScene") or another battle.
//
// The result is never lost: it is kept pending on the device until the backend answers (see
// BattleResults), the answer is handed to the lobby on every way out, and a request that fails
// or gets no answer within kEndGameTimeOut shows a dialog that retries (counted once) or goes
// home. A result the backend refuses for its proof can never be paid: the dialog says so and
// offers only going home (the account is as it was). Every way out of the battle leaves its room.
//
// After the tutorial battle the screen creates the account instead ("REGISTER" with the hero
// and the name the tutorial stored): a failure or no answer shows why, with "Retry" (the same
// hero and name again) and "Back" (to the tutorial lobby, which keeps both).
#include "data/GSBattleEnd.h"
#include "foundation/GameMode.h"
#include "foundation/HeroType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel {

class Button;
class CanvasGroup;
class GameObject;
class IBattleCharacter;
class Image;
class RectTransform;
class ModelStage;
class TemplateConfigs;
class Text;
class UIHeroModel;
class World;

class UIGameOver : public Component {
public:
    static constexpr int kSortingOrder = 600;
    static constexpr float kEndGameTimeOut = 10.0f;
    static constexpr const char* kErrorTitle = "Connection Error!";
    static constexpr const char* kErrorText =
        "Your battle reward has not arrived yet. Retry, or go home and get it there.";

    static constexpr const char* kRefusedTitle = "Result Not Counted";
    static constexpr const char* kRefusedText =
        "This battle could not be verified, so it earns no reward. Nothing else on your account "
        "has changed, and trying again cannot change this.";

    static constexpr const char* kRegisterTitle = "Account not created";
    static constexpr const char* kRegisterUnreachable =
        "We could not reach the server to create your account.";
    static constexpr const char* kRegisterRefused = "The server did not create your account.";
    static constexpr const char* kRegisterNoAnswer = "The server did not answer in time.";

    std::uint8_t yourRank = 1;
    bool isRegisterSuccess = false;
    std::shared_ptr<GSBattleEnd> gsBattleEndData = std::make_shared<GSBattleEnd>();
    GameMode gameMode = GameMode::NONE;
    Ref<CanvasGroup> canvasGameEnd;
    Ref<CanvasGroup> canvasGameResult;
    Ref<Text> txtResult;
    Ref<Text> txtRank;
    Ref<Text> txtKiller;
    Ref<GameObject> objKiller;
    Ref<Text> txtYourRank;
    Ref<Text> txtTrophies;
    Ref<Text> txtGold;
    Ref<Image> imgBoxIcon;
    Ref<RectTransform> transResultLabel;
    Ref<RectTransform> transRewardContent;
    Ref<GameObject> objBattleAgain;
    Ref<Button> btnContinue;
    Ref<Button> btnHome;
    Ref<Button> btnBattleAgain;
    // Hero display models (2000 + HeroType); the world's table when the screen is made.
    std::shared_ptr<const TemplateConfigs> uiheroesConfig;
    // Where the killer's (or, on a victory, the own) hero stands in the outcome panel, and the
    // own hero in the reward panel: stages seen through views in the panels.
    Ref<ModelStage> killerStage, rewardStage;
    Ref<UIHeroModel> killerModel, rewardModel;
    Ref<RectTransform> transKiller;

    // The hero models of this world's result screens (the flow sets them at start).
    static void SetHeroModels(World& world, std::shared_ptr<const TemplateConfigs> table);

    // The screen (kept across scenes) for a defeat at `rank` by `killer` (none: the zone or a
    // leaver), or for a victory with the local hero.
    static UIGameOver& ShowDefeat(World& world, int rank, IBattleCharacter* killer);
    static UIGameOver& ShowVictory(World& world, HeroType hero);
    static UIGameOver* Of(World& world);
    // Sends the results the backend has not answered yet (after a sign-in).
    static void SendPendingResults(World& world);

    void Initiate(int rank, IBattleCharacter* killer);
    void Initiate(HeroType hero);
    void OnClickContinue();
    void ClickHome();
    void OnClickBattleAgain();
    const GSBattleEnd& GetData() const { return *gsBattleEndData; }

    bool IsVictory() const { return victory_; }
    bool HasKiller() const { return hasKiller_; }
    const std::string& KillerName() const { return killerName_; }
    const std::string& ResultKey() const { return key_; }
    bool RewardsShown() const;
    std::string ResultText() const;
    std::string RankText() const;
    // Why the tutorial battle's registration failed last (empty: it did not).
    const std::string& RegisterProblem() const { return registerProblem_; }
    // The hero standing in the outcome panel, and in the reward panel (None: none).
    HeroType KillerModelHero() const;
    HeroType RewardModelHero() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static UIGameOver& Create(World& world);
    // Replaces the model on `stage` with `hero`'s (None: no model).
    void ShowModel(Ref<ModelStage>& stage, Ref<UIHeroModel>& shown, HeroType hero);
    void RequestResult();
    void SendResult();
    void OnResult(const std::shared_ptr<GSBattleEnd>& record);
    void OnResultFailed();
    void OnResultRefused();
    void ShowRefusedDialog();
    Routine WatchResult(int sendNumber);
    void ShowResultDialog();
    void ShowRewards();
    void ShowOwnHero();
    Routine WaitResultStep();
    void LeaveRoom();
    void GoHome();
    void RequestEndGame();
    void RegisterAccount();
    void OnRegistered(int attempt, bool ok, const std::string& text);
    void RegisterFailed(int attempt, const std::string& why);
    Routine WatchRegistration(int attempt);

    bool victory_ = false;
    bool hasKiller_ = false;
    bool leaving_ = false;  // home or another battle chosen: touches stay off
    bool dialogOpen_ = false;
    bool refused_ = false;
    int sends_ = 0;
    std::string killerName_;
    std::string key_;
    std::string registerProblem_;
};

}  // namespace kestrel
