/*
 * Plays the game through its own screens with nobody at the controls. AfterFrame advances a stage
 * machine once per frame: it waits for the lobby, then takes script lines one after another
 * (battles, waits, named actions) until none is left. A battle passes through Searching, Battle,
 * Result, Rewards and Home, and its account figures are checked only once the lobby is open again.
 * A failed step ends the run through Fail, which still writes a document, while a refused action
 * is recorded and the script goes on. RunTogether steps several worlds in one loop, and a
 * PlayDriver component in each world calls AfterFrame.
 */
#include "flow/HeadlessPlay.h"

#include "data/BoxConfigs.h"
#include "data/HeroesDataConfig.h"
#include "flow/BattleRecorder.h"
#include "flow/FlowLinks.h"
#include "flow/FlowUI.h"
#include "flow/GameFlow.h"
#include "flow/LoadingMgr.h"
#include "flow/NetworkMgr.h"
#include "flow/UIButtonBattle.h"
#include "flow/UIGameOver.h"
#include "foundation/Constant.h"
#include "gameserver/GSHeroesMgrAPI.h"
#include "gameserver/GameServerMgr.h"
#include "gameserver/UIDataMgr.h"
#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendSystem.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"
#include "platform/ui/Button.h"

#include <thread>

namespace kestrel {

namespace {

// Null when the world holds nothing under T's type. The cast is unchecked, so the slot for
// typeid(T) must hold a T.
template <class T>
T* Registered(World& world) {
    return static_cast<T*>(world.SingletonSlot(typeid(T)).get());
}

}  // namespace

// These words go into the log and the document's "failed" entry, so readers of the document depend
// on their spelling.
const char* HeadlessPlay::StepName(int status) {
    switch (status) {
        case kOk:
            return "done";
        case kSignIn:
            return "sign-in";
        case kLobby:
            return "lobby";
        case kSearch:
            return "search";
        case kBattle:
            return "battle";
        case kEndGame:
            return "endgame";
        case kRewards:
            return "rewards";
        case kMirror:
            return "mirror";
        case kTutorial:
            return "tutorial";
        default:
            return "unknown";
    }
}

// Without a script, the wanted number of battles is written out as that many "battle" lines, so
// both forms run through NextAction. With no lines at all the run finishes at the first open
// lobby. scripted_ keeps the difference, because only a script gets an "actions" list.
HeadlessPlay::HeadlessPlay(World& world, Options options) : world_(world), options_(std::move(options)) {
    scripted_ = !options_.script.empty();
    if (scripted_) {
        lines_ = options_.script;
    } else {
        for (int i = 0; i < options_.battles; ++i)
            lines_.push_back(PlayScriptLine{0, "battle", "battle", {}});
    }
}

HeadlessPlay::~HeadlessPlay() {
    // Set only from joining a room until the Home button is pressed, so this matters when a run
    // ends in mid-battle. The realtime client was given a bare pointer and must drop it before the
    // recorder goes. The world therefore has to outlive this object.
    if (recorder_)
        if (auto* system = world_.GetSystem<RealtimeSystem>())
            system->client().RemoveListener(recorder_.get());
}

// Ends the run and replaces the whole document. Only "account" is carried over from the old one;
// battles already finished are listed, the one under way in current_ is not.
void HeadlessPlay::Fail(int status, std::string problem) {
    outcome_.status = status;
    outcome_.problem = std::move(problem);
    Log::Error("play: {0} failed: {1}", StepName(status), outcome_.problem);
    stage_ = Stage::Done;
    // value() throws on JSON that is not an object, and a run can fail before Account has stored
    // anything, hence the test.
    nlohmann::json account = outcome_.document.is_object()
                                 ? outcome_.document.value("account", nlohmann::json())
                                 : nlohmann::json();
    outcome_.document = nlohmann::json{{"account", account},
                                       {"battles", battles_},
                                       {"final", Final()},
                                       {"failed", StepName(status)},
                                       {"problem", outcome_.problem}};
    if (scripted_) outcome_.document["actions"] = actions_;
    if (options_.firstRun) outcome_.document["tutorial"] = options_.firstRun->Report();
}

// Restarts the stage's clock and dialog count, so stepSeconds and patience apply to each stage
// afresh. Entering the same stage again, as two actions in a row do, restarts them too.
void HeadlessPlay::Enter(Stage stage) {
    stage_ = stage;
    stageStart_ = world_.time().time;
    dialogsAnswered_ = 0;
}

// RunTogether asks this to hold the pace at real time or slower. Servers answer in real seconds
// while the time limits count game seconds, so at full speed a step could time out before its
// reply had a chance to arrive.
bool HeadlessPlay::WaitingOnServers() const {
    if (stage_ == Stage::Waiting) return true;  // "wait" idles at real time: the servers' clocks pass
    if (auto* system = world_.GetSystem<BackendSystem>()) {
        auto client = std::dynamic_pointer_cast<BackendClient>(system->shared());
        // Replies that have arrived but are not yet handled count as well. A backend client of
        // another type fails the cast and never slows the run.
        if (client && (client->pendingCalls() > 0 || client->readyReplies() > 0 || !client->available()))
            return true;
    }
    if (auto* system = world_.GetSystem<RealtimeSystem>()) {
        // Only the passing states count. Once the room is joined the battle may run at the wanted
        // speed.
        const ClientState state = system->client().state();
        if (state == ClientState::Connecting || state == ClientState::Joining ||
            state == ClientState::Leaving)
            return true;
    }
    return false;
}

// Besides opening the lobby stages, this detects a failed search: while Searching, a usable button
// that is no longer searching means the attempt is over.
bool HeadlessPlay::LobbyReady() const {
    const std::string& scene = world_.scenes().activeScene().name();
    if (scene != Constant::SCENE_MENU && scene != Constant::SCENE_MENU_TUTORIAL) return false;
    LoadingMgr* loading = LoadingMgr::Of(world_);
    if (!loading || loading->IsLoading() || loading->IsShown()) return false;
    UIButtonBattle* button = world_.FindObjectOfType<UIButtonBattle>();
    return button && button->IsInteractable() && !button->IsSearching();
}

// True means this frame went to a dialog, or that giving up on one has ended the run; the caller
// then leaves the stage's own work for a later frame.
bool HeadlessPlay::AnswerDialog() {
    FlowLinks& links = FlowLinks::Of(world_);
    if (!links.openDialog) {
        // The program's dialogs: answered while patience lasts; past it the step runs out of time.
        if (options_.answerDialog && dialogsAnswered_ < options_.patience && options_.answerDialog()) {
            ++dialogsAnswered_;
            return true;
        }
        return false;
    }
    // With a patience of 3, three answers are given within one stage and the next frame that finds
    // a dialog open fails the run. This stops a dialog that keeps coming back from holding the run
    // forever. The stage decides which step is blamed.
    if (dialogsAnswered_ >= options_.patience) {
        const std::string title = links.openDialog->title;
        int status = kLobby;
        if (stage_ == Stage::Lobby || stage_ == Stage::Home) status = kSignIn;
        if (stage_ == Stage::Searching) status = kSearch;
        if (stage_ == Stage::Result || stage_ == Stage::Rewards) status = kEndGame;
        Fail(status, "gave up on the dialog \"" + title + "\" after " + std::to_string(dialogsAnswered_) +
                         " answers");
        return true;
    }
    ++dialogsAnswered_;
    links.PressDialog(0);
    return true;
}

void HeadlessPlay::Account() {
    GameServerMgr* session = Registered<GameServerMgr>(world_);
    UIDataMgr* mirror = Registered<UIDataMgr>(world_);
    outcome_.document["account"] = {
        {"userId", session ? session->localUserId : std::string()},
        {"displayName", mirror && mirror->userData ? mirror->userData->displayName : std::string()}};
}

// CheckBackendAccount compares this JSON as a whole, so a key added here must also come from
// readBackendAccount. "boxes" holds bare box ids in slot order, unlike the objects in AccountOf.
nlohmann::json HeadlessPlay::Final() const {
    UIDataMgr* mirror = Registered<UIDataMgr>(world_);
    if (!mirror || !mirror->userData) return nullptr;
    nlohmann::json boxes = nlohmann::json::array();
    if (mirror->boxConfigs)
        for (const GSBoxData& slot : mirror->boxConfigs->gsBoxDataArray) boxes.push_back(slot.boxId);
    return {{"coins", mirror->userData->coin},
            {"gems", mirror->userData->gem},
            {"trophies", mirror->userData->trophies},
            {"boxes", boxes}};
}

// Needs "final" in the document already, so Finish calls it last. A null account means the read
// failed and `error` says why. A mismatch turns a finished run into a kMirror failure.
void HeadlessPlay::CheckBackendAccount() {
    if (!options_.readBackendAccount) return;
    std::string error;
    const nlohmann::json account = options_.readBackendAccount(error);
    if (account.is_null()) {
        Fail(kMirror, "the backend's account could not be read: " + error);
    } else if (account != outcome_.document["final"]) {
        // The message is built in full before Fail runs, which matters because Fail replaces the
        // document being quoted here.
        Fail(kMirror, "\"final\" is " + outcome_.document["final"].dump() + ", the backend's account is " +
                          account.dump());
    }
}

// A fuller snapshot than Final, attached to each recorded action so that its effect on slots,
// heroes and currencies can be followed. Heroes without account data are left out; without a
// loaded account the result is null.
nlohmann::json HeadlessPlay::AccountOf(World& world) {
    UIDataMgr* mirror = Registered<UIDataMgr>(world);
    if (!mirror || !mirror->userData) return nullptr;
    const GSUserData& user = *mirror->userData;
    nlohmann::json boxes = nlohmann::json::array();
    if (mirror->boxConfigs)
        for (const GSBoxData& slot : mirror->boxConfigs->gsBoxDataArray)
            boxes.push_back({{"index", slot.index}, {"boxId", slot.boxId}, {"countdown", slot.countdown}});
    nlohmann::json heroes = nlohmann::json::array();
    if (mirror->heroesData)
        for (const auto& hero : mirror->heroesData->heroesData)
            if (hero && hero->hasData && hero->gsData)
                heroes.push_back({{"index", hero->gsData->index},
                                  {"heroLevel", hero->gsData->heroLevel},
                                  {"heroCard", hero->gsData->heroCard},
                                  {"trophies", hero->gsData->trophies}});
    return {{"coins", user.coin},
            {"gems", user.gem},
            {"trophies", user.trophies},
            {"league", user.league},
            {"heroSelectedId", int(user.heroSelectedId)},
            {"boxes", boxes},
            {"heroes", heroes}};
}

// Does nothing for a run without a script. The account is read at this moment, so call it once the
// action's answer is in. afterAction sees the entry before it joins the list.
void HeadlessPlay::Record(const PlayScriptLine& line, bool ok, nlohmann::json answer) {
    if (!scripted_) return;
    nlohmann::json entry{
        {"action", line.text}, {"ok", ok}, {"answer", std::move(answer)}, {"account", AccountOf(world_)}};
    Log::Info("play: {0} -> {1}", line.text, ok ? "ok" : "refused");
    if (options_.afterAction) options_.afterAction(entry);
    actions_.push_back(std::move(entry));
}

// Takes lines until one needs frames to pass. Lines settled on the spot (a bad wait, one handled
// by passTime, an unknown action) are recorded and the loop goes on. False means the script is
// used up. next_ already points past the line taken, so other methods find the current one at
// next_ - 1.
bool HeadlessPlay::NextAction() {
    while (next_ < lines_.size()) {
        const PlayScriptLine& line = lines_[next_++];
        if (line.action == "battle") {
            StartBattle();
            return true;
        }
        if (line.action == "wait") {
            double seconds = 0;
            try {
                std::size_t used = 0;
                seconds = line.args.size() == 1 ? std::stod(line.args[0], &used) : -1;
                // stod stops at the first character it cannot use: "5s" gives 5 with 1 of 2
                // characters read, and is refused rather than taken as 5.
                if (used != line.args[0].size()) seconds = -1;
            } catch (const std::exception&) {
                seconds = -1;
            }
            // Written as a negation so that NaN, which stod accepts as text, is refused too: every
            // comparison with NaN is false. The upper limit is 604800 seconds.
            if (!(seconds >= 0) || seconds > 86400 * 7) {
                Record(line, false,
                       ScriptActions::Error("wait SECONDS: a number of seconds from 0 to a week"));
                continue;
            }
            // The caller passes the time by itself, so the line is finished at once and no stage
            // is entered.
            if (options_.passTime) {
                options_.passTime(seconds);
                Record(line, true, {{"seconds", seconds}});
                continue;
            }
            Enter(Stage::Waiting);
            waitUntil_ = world_.time().time + float(seconds);
            waitSeconds_ = seconds;
            return true;
        }
        const ScriptActions::Entry* entry = options_.actions ? options_.actions->Find(line.action) : nullptr;
        if (!entry || !entry->handler) {
            Record(line, false, ScriptActions::Error("unknown action \"" + line.action + "\""));
            continue;
        }
        // The handler may answer at once or many frames later. Its callback holds only a weak
        // reference, so after a time-out, or once this object is gone, an answer finds nothing to
        // write to. pending_ and the stage are set before the call, so an immediate answer is kept
        // for the next AfterFrame.
        auto pending = std::make_shared<Pending>();
        pending_ = pending;
        std::weak_ptr<Pending> weak = pending;
        Enter(Stage::Action);
        entry->handler(world_, line.args, ScriptActions::Once([weak](bool ok, nlohmann::json answer) {
                           if (auto p = weak.lock()) {
                               p->answered = true;
                               p->ok = ok;
                               p->answer = std::move(answer);
                           }
                       }));
        return true;
    }
    return false;
}

void HeadlessPlay::StartBattle() {
    UIDataMgr* mirror = Registered<UIDataMgr>(world_);
    const GSUserData& user = *mirror->userData;
    // Taken before the button is pressed: OnLobby adds the battle's reward to these figures to
    // know what the account should hold afterwards. "after" stays null until then.
    trophiesBefore_ = user.trophies;
    coinsBefore_ = user.coin;
    current_ = nlohmann::json{{"trophies", {{"before", user.trophies}, {"after", nullptr}}},
                              {"coins", {{"before", user.coin}, {"after", nullptr}}}};
    if (options_.toHome) options_.toHome();
    UIButtonBattle* button = world_.FindObjectOfType<UIButtonBattle>();
    if (!button || !flowui::Tap(world_, button->gameObject())) {
        Fail(kLobby, "the battle button could not be pressed");
        return;
    }
    // The next result screen needs its own press of the continue button.
    continued_ = false;
    Enter(Stage::Searching);
}

// Reached on the first open lobby and again after each battle, not between other actions. battle_
// counts finished battles: at 0 the account is noted and the hero chosen, later the last battle's
// entry is completed and checked.
void HeadlessPlay::OnLobby() {
    UIDataMgr* mirror = Registered<UIDataMgr>(world_);
    if (!mirror || !mirror->userData) {
        Fail(kSignIn, "the lobby opened without an account");
        return;
    }
    const GSUserData& user = *mirror->userData;
    if (battle_ == 0) {
        Account();
        if (options_.hero && !heroChosen_) {
            heroChosen_ = true;
            const auto id = static_cast<std::uint8_t>(*options_.hero);
            auto model = mirror->heroesData ? mirror->heroesData->GetHeroData(*options_.hero) : nullptr;
            // Nothing to do when the hero is already selected. Otherwise the choice goes to the
            // mirror and, if present, to GSHeroesMgrAPI. A hero the account does not own only
            // gives a warning, and the run goes on.
            if (user.heroSelectedId == id) {
            } else if (model && model->IsUnlock(world_)) {
                mirror->SetHeroSelected(id);
                if (GSHeroesMgrAPI* heroes = Registered<GSHeroesMgrAPI>(world_)) heroes->SelectHero(id);
            } else {
                Log::Warning("play: the account does not own {0}; it plays its selected hero",
                             ToString(*options_.hero));
            }
        }
    } else {
        // The battle just played: what the lobby shows after signing in again.
        nlohmann::json& last = battles_.back();
        last["trophies"]["after"] = user.trophies;
        last["coins"]["after"] = user.coin;
        // "reward" was stored by the Result stage only to be used here, and is erased before the
        // entry is reported. With 100 trophies before and a reward of 8, the lobby must show 108;
        // any other figure fails the run with kMirror.
        const std::int64_t wantTrophies = trophiesBefore_ + last["reward"]["trophies"].get<std::int64_t>();
        const std::int64_t wantCoins = coinsBefore_ + last["reward"]["coins"].get<std::int64_t>();
        last.erase("reward");
        if (user.trophies != wantTrophies || user.coin != wantCoins) {
            Fail(kMirror, "after battle " + std::to_string(battle_) + " the mirror has " +
                              std::to_string(user.trophies) + " trophies and " + std::to_string(user.coin) +
                              " coins, the backend's answer makes " + std::to_string(wantTrophies) + " and " +
                              std::to_string(wantCoins));
            return;
        }
    }
    // A battle's line is recorded only now, because its "after" figures were not known earlier.
    // next_ has not moved since StartBattle, so next_ - 1 is still that line.
    if (battle_ > 0) Record(lines_[next_ - 1], true, battles_.back());
    if (!NextAction() && stage_ != Stage::Done) Finish();
}

// The order matters: "final" must be in the document before CheckBackendAccount compares it, and
// that check may still replace everything through Fail.
void HeadlessPlay::Finish() {
    stage_ = Stage::Done;
    outcome_.document["battles"] = battles_;
    if (scripted_) outcome_.document["actions"] = actions_;
    outcome_.document["final"] = Final();
    if (options_.firstRun) outcome_.document["tutorial"] = options_.firstRun->Report();
    CheckBackendAccount();
}

// One frame of the run; true once it is over. The recorder is polled first, so frames spent on a
// dialog are not lost to it.
bool HeadlessPlay::AfterFrame() {
    if (stage_ == Stage::Done) return true;
    if (recorder_) recorder_->Poll();
    if (options_.firstRun) {
        // Called on every frame even after the first run is over, but its problem and result count
        // only until firstRunDone_. Until then the stages below are held back, and entering Lobby
        // afterwards gives that stage a full time limit.
        const bool over = options_.firstRun->AfterFrame(world_);
        if (!firstRunDone_) {
            if (!options_.firstRun->Problem().empty()) {
                Fail(kTutorial, options_.firstRun->Problem());
                return true;
            }
            if (AnswerDialog()) return stage_ == Stage::Done;
            if (!over) return false;
            firstRunDone_ = true;
            Enter(Stage::Lobby);
        }
    }
    const float elapsed = world_.time().time - stageStart_;
    // Answering a dialog does not stop the stage's clock; the time limit is simply not looked at
    // in this frame.
    if (AnswerDialog()) return stage_ == Stage::Done;
    switch (stage_) {
        case Stage::Lobby:
        case Stage::Home:
            if (LobbyReady()) {
                OnLobby();
            } else if (elapsed > options_.stepSeconds) {
                GameServerMgr* session = Registered<GameServerMgr>(world_);
                // The same time-out has two causes: without a sign-in the blame goes to kSignIn,
                // with one to the lobby that did not open.
                if (!session || !session->AttemptSignedIn())
                    Fail(kSignIn, "not signed in after " + std::to_string(int(elapsed)) + " s");
                else
                    Fail(kLobby, "the lobby did not open within " + std::to_string(int(elapsed)) + " s");
            }
            break;
        case Stage::Searching: {
            NetworkMgr* network = NetworkMgr::Of(world_);
            if (network && network->IsJoinedRoom()) {
                current_["room"] = network->RoomName();
                // Listening starts in the frame that finds the room joined. The client gets a bare
                // pointer, so the recorder has to be removed as a listener before it is destroyed.
                recorder_ = std::make_unique<BattleRecorder>(world_);
                RealtimeSystem::Of(world_).client().AddListener(recorder_.get());
                Enter(Stage::Battle);
            } else if (LobbyReady()) {
                // The search failed and the button is back: press it again.
                if (++dialogsAnswered_ > options_.patience) {
                    Fail(kSearch, "no room after " + std::to_string(options_.patience) + " searches");
                } else if (UIButtonBattle* button = world_.FindObjectOfType<UIButtonBattle>()) {
                    flowui::Tap(world_, button->gameObject());
                }
            } else if (elapsed > options_.stepSeconds) {
                Fail(kSearch, "no room joined within " + std::to_string(int(elapsed)) + " s");
            }
            break;
        }
        case Stage::Battle: {
            UIGameOver* screen = UIGameOver::Of(world_);
            if (screen) {
                int players = 0, bots = 0;
                for (const auto& [id, c] : recorder_->characters()) (c.bot ? bots : players) += 1;
                current_["rank"] = screen->yourRank;
                current_["players"] = players;
                current_["bots"] = bots;
                // The recorder's winner is given by name, or null when it is not among the
                // recorded characters. Without a recorded winner, the result screen can only tell
                // whether this player won.
                if (auto winner = recorder_->winner()) {
                    auto it = recorder_->characters().find(*winner);
                    current_["winner"] = it == recorder_->characters().end()
                                             ? nlohmann::json()
                                             : nlohmann::json(it->second.name);
                } else {
                    current_["winner"] = screen->IsVictory() ? nlohmann::json("you") : nlohmann::json();
                }
                Enter(Stage::Result);
            } else if (elapsed > options_.maxBattleSeconds) {
                Fail(kBattle, "the battle did not end within " + std::to_string(int(elapsed)) + " s");
            }
            break;
        }
        case Stage::Result: {
            UIGameOver* screen = UIGameOver::Of(world_);
            if (!screen) {
                // Refused for its proof, the result went home through its dialog: say why.
                if (FlowLinks::Of(world_).lastDialogTitle == UIGameOver::kRefusedTitle)
                    Fail(kEndGame, std::string("the backend did not count the battle's result: ") +
                                       UIGameOver::kRefusedText);
                else
                    Fail(kRewards, "the result screen went away");
                break;
            }
            // Stays false when the tap does not take, so it is tried again next frame. Either way
            // the frame ends here and the rewards are looked at in a later one.
            if (!continued_ && screen->btnContinue) {
                continued_ = flowui::Tap(world_, screen->btnContinue->gameObject());
                break;
            }
            LoadingMgr* loading = LoadingMgr::Of(world_);
            if (screen->RewardsShown() && loading && loading->IsLoadingDone()) {
                const GSBattleEnd& data = screen->GetData();
                current_["box"] = data.boxDetail.boxId;
                current_["reward"] = {{"trophies", data.trophies}, {"coins", data.coin}};
                Enter(Stage::Rewards);
            } else if (elapsed > options_.stepSeconds) {
                // Empty data means ENDGAME brought no answer; filled data without a visible panel
                // means the answer came but the rewards were not shown.
                Fail(screen->GetData().isEmpty ? kEndGame : kRewards, screen->GetData().isEmpty
                                                                          ? "ENDGAME was not answered"
                                                                          : "the reward panel did not show");
            }
            break;
        }
        case Stage::Rewards: {
            UIGameOver* screen = UIGameOver::Of(world_);
            // The battle counts as finished only when this tap takes. The recorder is then removed
            // from the client before it is destroyed, so the client is not left with a dead
            // pointer.
            if (screen && screen->btnHome && flowui::Tap(world_, screen->btnHome->gameObject())) {
                battles_.push_back(current_);
                ++battle_;
                if (recorder_) RealtimeSystem::Of(world_).client().RemoveListener(recorder_.get());
                recorder_.reset();
                Enter(Stage::Home);
            } else if (elapsed > options_.stepSeconds) {
                Fail(kRewards, "the Home button could not be pressed");
            }
            break;
        }
        case Stage::Action:
        case Stage::Waiting: {
            const PlayScriptLine& line = lines_[next_ - 1];
            if (stage_ == Stage::Waiting) {
                if (world_.time().time < waitUntil_) break;
                Record(line, true, {{"seconds", waitSeconds_}});
            } else if (pending_ && pending_->answered) {
                // Moved out first, because NextAction below may store a new Pending in the same
                // member.
                auto done = std::move(pending_);
                Record(line, done->ok, std::move(done->answer));
            } else if (elapsed > options_.stepSeconds) {
                pending_.reset();  // a late answer goes nowhere
                // An action without an answer is recorded as not ok, but unlike a battle step it
                // does not end the run.
                Record(line, false,
                       ScriptActions::Error("no answer within " + std::to_string(int(elapsed)) + " s"));
            } else {
                break;
            }
            if (!NextAction() && stage_ != Stage::Done) Finish();
            break;
        }
        case Stage::Done:
            break;
    }
    return stage_ == Stage::Done;
}

namespace {
// Runs the script at the end of every frame, inside the world's frame like any component.
class PlayDriver : public Component {
public:
    HeadlessPlay* play = nullptr;
    // Stays true once set, so AfterFrame is not called again while other sessions are still
    // playing.
    bool done = false;
    void LateUpdate() override {
        if (play && !done) done = play->AfterFrame();
    }
};
}  // namespace

// With an empty mayStart the only session starts in the first round.
HeadlessPlay::Outcome HeadlessPlay::Run(World& world, Options options,
                                        const std::function<void()>& beforeFrame) {
    return RunTogether({&world}, {std::move(options)}, {}, beforeFrame).front();
}

// Worlds and options are matched by index, and there must be at least one of each. All sessions
// share one loop, so the first options alone set frameSeconds and speed. The worlds belong to the
// caller and must outlive the call.
std::vector<HeadlessPlay::Outcome> HeadlessPlay::RunTogether(const std::vector<World*>& worlds,
                                                             const std::vector<Options>& options,
                                                             const std::function<bool(std::size_t)>& mayStart,
                                                             const std::function<void()>& beforeFrame) {
    using Clock = std::chrono::steady_clock;
    struct Session {
        World* world;
        std::unique_ptr<HeadlessPlay> play;
        // Null until the session has started; the loop uses it as the sign of that.
        PlayDriver* driver = nullptr;
    };
    std::vector<Session> sessions;
    for (World* world : worlds) sessions.push_back(Session{world, nullptr});
    auto start = [&options](Session& s, std::size_t i) {
        s.play = std::make_unique<HeadlessPlay>(*s.world, options.at(i));
        // A late session's world has been stepped while it waited. Without this, that time would
        // count against its first stage.
        s.play->stageStart_ = s.world->time().time;
        s.world->scenes().LoadScene(Constant::SCENE_LOADING);
        GameObject& driverObject = s.world->CreateObject("HeadlessPlay");
        s.driver = &driverObject.AddComponent<PlayDriver>();
        s.driver->play = s.play.get();
        // The run crosses several scenes; without this the driver would go with the loading scene
        // and the script would stop.
        s.world->scenes().DontDestroyOnLoad(driverObject);
    };
    const float frameSeconds = options.front().frameSeconds;
    const double wantedSpeed = options.front().speed;
    const auto frame = std::chrono::duration<double>(frameSeconds);
    auto next = Clock::now();
    for (;;) {
        // A session waits for its start unless every started one is over.
        bool anyStarted = false, startedDone = true;
        for (Session& s : sessions) {
            anyStarted = anyStarted || s.driver;
            startedDone = startedDone && (!s.driver || s.driver->done);
        }
        // With nothing started the loop above leaves startedDone true, so anyStarted must be
        // checked too. If mayStart holds back session 1, it still starts once session 0 is over;
        // all sessions waiting at that point start together.
        startedDone = anyStarted && startedDone;
        for (std::size_t i = 0; i < sessions.size(); ++i)
            if (!sessions[i].driver && (startedDone || !mayStart || mayStart(i))) start(sessions[i], i);
        if (beforeFrame) beforeFrame();
        bool done = true, waiting = false;
        for (Session& s : sessions) {
            s.world->Step(frameSeconds);  // a session not started yet still keeps its connection
            done = done && s.driver && s.driver->done;
            waiting = waiting || (s.play && s.play->WaitingOnServers());
        }
        if (done) break;
        double speed = wantedSpeed;
        // One waiting session slows the whole loop, as they share it. Speeds of 0 (unpaced) and 8
        // both become 1, while 0.5 stays as it is.
        if (waiting && (speed <= 0 || speed > 1)) speed = 1;
        if (speed <= 0) {
            // Keeps the schedule at the present, so the next paced frame does not inherit a gap
            // from the unpaced ones.
            next = Clock::now();
            continue;
        }
        // A frame of 0.02 s at speed 2 is due 10 ms after the one before. The due time is advanced
        // rather than taken from the clock, so small delays are made up; a lag of more than 250 ms
        // is dropped.
        next += std::chrono::duration_cast<Clock::duration>(frame / speed);
        const auto now = Clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > std::chrono::milliseconds(250))
            next = now;  // a slow frame does not make the next ones rush
    }
    std::vector<Outcome> outcomes;
    for (Session& s : sessions) {
        // The driver is cut off before its object is destroyed, as the world is stepped once more
        // and lives on after the plays are gone.
        s.driver->play = nullptr;
        ::kestrel::Destroy(s.driver->gameObject());
        GameFlow::Quit(*s.world);
        s.world->Step(frameSeconds);  // the goodbye goes out
        outcomes.push_back(s.play->outcome());
    }
    return outcomes;
}

}  // namespace kestrel
