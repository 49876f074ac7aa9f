// kestrel-headless: the game client without a window.
#include "GameProcess.h"
#include "Lab.h"
#include "battle/GameSceneMap.h"
#include "bots/AIContent.h"
#include "character/HeroTemplateConfigs.h"
#include "data/DisplayNameRules.h"
#include "data/HeroContent.h"
#include "data/MetaContent.h"
#include "flow/BattleContent.h"
#include "flow/BattleLog.h"
#include "flow/BattleReplay.h"
#include "flow/HeadlessBattle.h"
#include "flow/HeadlessPlay.h"
#include "foundation/ContentCheck.h"
#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"
#include "foundation/EnumNames.h"
#include "foundation/KestrelConfig.h"
#include "lobby/boxes/BoxScriptActions.h"
#include "lobby/boxes/BoxesLobby.h"
#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/heroes/HeroScreens.h"
#include "lobby/heroes/HeroScriptActions.h"
#include "lobby/home/LobbyMenu.h"
#include "lobby/progression/TrackScriptActions.h"
#include "lobby/shop/ShopScriptActions.h"
#include "platform/base/Log.h"
#include "platform/core/World.h"
#include "platform/store/LocalStore.h"
#include "tutorial/TutorialPilot.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// Every table the client reads, lowest layer first.
std::vector<kestrel::ContentCheck::Table> ClientTables() {
    using kestrel::ContentCheck;
    std::vector<ContentCheck::Table> tables = ContentCheck::FoundationTables();
    for (auto& t : kestrel::HeroContent::Tables()) tables.push_back(std::move(t));
    for (auto& t : kestrel::MetaContent::Tables()) tables.push_back(std::move(t));
    // Pairs a file name with a function that loads it and sums it up in one line; the loading
    // happens when the function is called, not while the list is built.
    tables.push_back({kestrel::HeroTemplateConfigs::kFile, [](const std::filesystem::path& dir) {
                          auto templates = kestrel::HeroTemplateConfigs::Load(dir);
                          return fmt::format("{0} hero templates", templates.heroes.size());
                      }});
    tables.push_back(kestrel::AIContent::Table());
    tables.push_back(
        {kestrel::GameSceneMap::kFile, [](const std::filesystem::path& dir) {
             auto map = kestrel::GameSceneMap::Load(dir);
             return fmt::format(
                 "{0} x {1} units, {2} buildings, {3} houses, {4} bushes, {5} start points, {6} item lands",
                 map.width, map.depth, map.buildings.size(), map.houses.size(), map.bushes.size(),
                 map.startPoints.size(), map.itemLands.size());
         }});
    return tables;
}

// The battle subcommand. Options are checked before the content is loaded, so a wrong one fails at
// once. The unnamed bool is the --offline flag: it changes nothing here, since an empty relay
// address already means offline. Returns 105 for bad arguments, 106 when the record cannot be
// written, and otherwise the status of the content load or the battle.
int RunBattle(const std::filesystem::path& dir, bool, const std::string& relayAddress, int clients,
              kestrel::BattleOptions options, const std::string& heroName,
              const std::vector<std::string>& leaveTexts, const std::vector<std::string>& dropTexts,
              const std::string& speed, const std::string& recordPath, const std::string& account,
              bool verbose) {
    using kestrel::HeadlessBattle;
    kestrel::Log::SetEnabled(verbose);
    if (!heroName.empty()) {
        auto hero = kestrel::TryParse<kestrel::HeroType>(heroName);
        // None may come out of the parse as a value, but it is no hero to play, so it is refused
        // like an unknown name.
        if (!hero || *hero == kestrel::HeroType::None) {
            std::cerr << "unknown hero \"" << heroName << "\"\n";
            return 105;
        }
        options.hero = *hero;
    }
    HeadlessBattle::Relay relay;
    if (!relayAddress.empty()) {
        // The last colon splits the address, so the host may hold colons itself: "::1:7000" gives
        // host "::1" and port 7000.
        const auto colon = relayAddress.rfind(':');
        int port = 0;
        try {
            port = colon == std::string::npos ? 0 : std::stoi(relayAddress.substr(colon + 1));
        } catch (const std::exception&) {
            // stoi throws on text without a number and on one too large for an int; port 0 sends
            // both to the message below.
            port = 0;
        }
        // The range has to be checked before the cast to 16 bits, where 70000 would turn into
        // 4464. A colon at 0 means that the host is missing.
        if (colon == std::string::npos || colon == 0 || port <= 0 || port > 65535) {
            std::cerr << "--relay wants HOST:PORT, got \"" << relayAddress << "\"\n";
            return 105;
        }
        relay.host = relayAddress.substr(0, colon);
        relay.port = static_cast<std::uint16_t>(port);
        relay.clients = clients;
        try {
            // Leaves and drops go into the same list; the extra argument on the next line marks
            // the drops. A text that cannot be parsed ends the whole run, not just its own entry.
            for (const auto& text : leaveTexts) relay.leaves.push_back(HeadlessBattle::ParseLeave(text));
            for (const auto& text : dropTexts) relay.leaves.push_back(HeadlessBattle::ParseLeave(text, true));
        } catch (const std::invalid_argument& e) {
            std::cerr << "--leave/--drop: " << e.what() << "\n";
            return 105;
        }
        if (speed == "max") {
            // 0 stands for unpaced, which is why a typed number has to be above 0.
            relay.speed = 0;
        } else {
            try {
                std::size_t used = 0;
                relay.speed = std::stod(speed, &used);
                // "2x" reads as 2 with `used` at 1 of 2 characters and is refused. Writing !(speed
                // > 0) also catches NaN, which stod accepts and which would pass a test for <= 0.
                // The throw leads to the same message as text that is no number.
                if (used != speed.size() || !(relay.speed > 0)) throw std::invalid_argument("speed");
            } catch (const std::exception&) {
                std::cerr << "--speed wants a positive number or \"max\", got \"" << speed << "\"\n";
                return 105;
            }
        }
    } else if (!leaveTexts.empty() || !dropTexts.empty()) {
        // Only the relay branch reads these options, so without a relay they are refused rather
        // than silently ignored.
        std::cerr << "--leave and --drop need --relay\n";
        return 105;
    }
    if (!recordPath.empty() && !relayAddress.empty()) {
        for (const HeadlessBattle::Leave& leave : relay.leaves) {
            // Other clients may leave or drop during a recording; only client 1, whose view is
            // written, has to stay.
            if (leave.client != 1) continue;
            std::cerr << "--record records client 1, which must stay to the end (no --leave/--drop 1@...)\n";
            return 105;
        }
        // The tape is shared: RunRelay gets it inside `relay`, and Record is handed the same one
        // once the battle is over.
        relay.tape = std::make_shared<kestrel::NetworkTape>();
    }
    // Checked before the battle, so a name that is too long does not cost a battle already played.
    // It applies without --record too.
    if (account.size() > kestrel::BattleLog::kMaxAccountLength) {
        std::cerr << "--account is longer than " << kestrel::BattleLog::kMaxAccountLength << " characters\n";
        return 105;
    }
    std::shared_ptr<const kestrel::BattleContent> content;
    try {
        content = kestrel::BattleContent::Load(dir);
    } catch (const std::exception& e) {
        std::cerr << "content: " << e.what() << "\n";
        return HeadlessBattle::kContentError;
    }
    HeadlessBattle::Outcome outcome = relayAddress.empty()
                                          ? HeadlessBattle::RunOffline(content, options)
                                          : HeadlessBattle::RunRelay(content, options, relay);
    // A battle that failed may still have a document, and it is printed all the same; the reason
    // goes to stderr, which keeps stdout pure JSON.
    if (!outcome.document.is_null()) std::cout << outcome.document.dump() << "\n";
    if (outcome.status != HeadlessBattle::kOk) std::cerr << "battle: " << outcome.problem << "\n";
    // Only a battle that ended with kOk is recorded. The log is made with a hash of the content
    // folder, the counterpart of the hash RunReplay computes from its own folder.
    if (!recordPath.empty() && outcome.status == HeadlessBattle::kOk) {
        const kestrel::BattleLog log = kestrel::BattleReplay::Record(kestrel::BattleLog::ContentHash(dir),
                                                                     options, account, outcome, relay.tape);
        std::string error;
        // The JSON document is already on stdout at this point, so exit code 106 means that the
        // battle was fine and only its log is missing.
        if (!kestrel::BattleLog::WriteFile(recordPath, log.Encode(), error)) {
            std::cerr << "--record: " << error << "\n";
            return 106;
        }
    }
    return outcome.status;
}

// The replay subcommand. The log is read before the content is loaded, so a file that cannot be
// read is reported without that wait. The exit code is kUnreadable, the content error or the
// status of the replay itself.
int RunReplay(const std::filesystem::path& dir, const std::string& path, bool verbose) {
    using kestrel::BattleReplay;
    kestrel::Log::SetEnabled(verbose);
    std::string error;
    auto log = kestrel::BattleLog::ReadFile(path, error);
    if (!log) {
        std::cerr << "replay: " << path << ": " << error << "\n";
        return BattleReplay::kUnreadable;
    }
    std::shared_ptr<const kestrel::BattleContent> content;
    try {
        content = kestrel::BattleContent::Load(dir);
    } catch (const std::exception& e) {
        std::cerr << "content: " << e.what() << "\n";
        return kestrel::HeadlessBattle::kContentError;
    }
    // The hash of the present content folder goes in next to the log, so that Replay has both
    // sides for a comparison.
    BattleReplay::Replayed replayed =
        BattleReplay::Replay(content, kestrel::BattleLog::ContentHash(dir), *log);
    if (!replayed.document.is_null()) std::cout << replayed.document.dump() << "\n";
    if (replayed.status != BattleReplay::kOk) std::cerr << "replay: " << replayed.problem << "\n";
    return replayed.status;
}

// What the play options are parsed into. The initial values are the defaults when an option is
// left out, and an empty string means that it was not given.
struct PlayArguments {
    std::string backend, relay, data, hero, name = "Pilot", speed = "1", script;
    int battles = 1;
    // 0 means not given; RunPlay then draws a random seed.
    std::uint64_t seed = 0;
    // 0 means not given. The option itself accepts 1 to 600, so a typed value cannot be mistaken
    // for it.
    float startPhase = 0;
    bool verbose = false;
    bool skipTutorial = false;
    bool offline = false;
    std::string stopAt;
};

// The crash tests' stop (--stop-at): at the store's checkpoint of that name the process says so
// on stderr and waits, as frozen, for the test to kill it. Without the option nothing waits.
void StopAtStoreCheckpoint(kestrel::World& world, const std::string& point) {
    auto* store = world.GetSystem<kestrel::LocalStore>();
    // Without a store or a name no callback is set, so a normal session runs through its
    // checkpoints unhindered.
    if (!store || point.empty()) return;
    // `point` is captured by value because the callback outlives this function and its argument.
    store->checkpoint = [point](const char* at, const kestrel::StorePurchase& purchase) {
        // One side is a std::string, so this compares the text and not the pointers.
        if (point != at) return;
        std::cout.flush();
        std::cerr << "play: stopped at " << at << " (" << purchase.productId << " " << purchase.transactionId
                  << "), waiting to be killed" << std::endl;
        // pause() returns after a handled signal, so the loop puts the process back to sleep until
        // it is killed.
        for (;;) ::pause();
    };
}

// The lobby actions a --script may name; each lobby library registers its own.
std::shared_ptr<kestrel::ScriptActions> LobbyScriptActions() {
    // Some libraries register their actions themselves, the others are added here by name, usage
    // and handler. The usage texts are what RunPlay lists when it refuses a script.
    auto actions = std::make_shared<kestrel::ScriptActions>();
    kestrel::BoxScriptActions::Register(*actions);
    for (const auto& action : kestrel::ShopScriptActions::All())
        actions->Add(action.name, action.usage, action.handler);
    actions->Add("claim-league", "claim-league N", kestrel::TrackScriptActions::ClaimLeague);
    actions->Add("claim-mastery", "claim-mastery H N", kestrel::TrackScriptActions::ClaimMastery);
    actions->Add("leaderboard", "leaderboard global|country", kestrel::TrackScriptActions::Leaderboard);
    kestrel::HeroScriptActions::Register(*actions);
    return actions;
}

// The lobby's screens of the other lobby libraries.
void LobbyParts(kestrel::LobbyOptions& options) {
    // RunPlay passes this function to the menu builder, which makes it the place to add the
    // screens of another lobby library.
    kestrel::BoxesLobby::Configure(options);
    kestrel::HeroScreens::Configure(options);
}

// The lobby's dialogs, answered with their first button.
bool AnswerLobbyDialog(kestrel::World& world) {
    using kestrel::DialogManager;
    auto* dialogs = static_cast<DialogManager*>(world.SingletonSlot(typeid(DialogManager)).get());
    // False tells the caller that nothing was answered, either because there is no dialog manager
    // or because no dialog is up.
    if (!dialogs || !dialogs->IsShowing()) return false;
    // Logged before the press, while the dialog and its title are still there.
    kestrel::Log::Warning("play: answering the dialog \"{0}\"", dialogs->Title());
    return dialogs->PressFirst();
}

// The play subcommand. Arguments and script are checked first, then the process is opened, then
// the callbacks are set on its world, and only then does the session run. The order matters: the
// callbacks need the open world, and the session needs the callbacks. Returns the code of the
// first step that failed, or the status of the session.
int RunPlay(const std::filesystem::path& dir, const PlayArguments& args) {
    using kestrel::HeadlessPlay;
    kestrel::Log::SetEnabled(args.verbose);
    kestrel::GameProcessOptions options;
    options.contentDir = dir;
    if (!args.data.empty()) options.dataDir = args.data;
    options.backendUrl = args.backend;
    options.relayAddress = args.relay;
    // A typed --seed 0 counts as no seed and is drawn at random as well; any other value is used
    // as it is.
    options.seed = args.seed != 0 ? args.seed : std::random_device{}();
    options.startPhase = args.startPhase;
    options.pilot = true;
    HeadlessPlay::Options play;
    play.battles = args.battles;
    play.skipTutorial = args.skipTutorial;
    if (!args.script.empty()) {
        std::ifstream in(args.script);
        if (!in) {
            std::cerr << "--script: cannot read " << args.script << "\n";
            return kestrel::GameProcess::kArguments;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        play.script = kestrel::PlayScript::Parse(text.str(), error);
        auto actions = LobbyScriptActions();
        // Each check runs only while `error` is empty, so the first problem is the one shown: bad
        // syntax, then a script without actions, then an action the registered set refuses.
        if (error.empty() && play.script.empty()) error = "no action in it";
        if (error.empty()) actions->Check(play.script, error);
        if (!error.empty()) {
            std::cerr << "--script " << args.script << ": " << error << "\n";
            std::cerr << "actions:";
            // Lists every usage after the error, so the user can correct the script without
            // looking elsewhere.
            for (const std::string& usage : actions->Usages()) std::cerr << " [" << usage << "]";
            std::cerr << "\n";
            return kestrel::GameProcess::kArguments;
        }
        // Moved only after the check and the usage list are done with it. Without --script,
        // neither the script nor the actions are set.
        play.actions = std::move(actions);
    }
    try {
        // The hero templates are loaded right here to build the menu, so broken content ends the
        // run with kContent before any process is opened.
        options.flow.buildMenu =
            kestrel::LobbyMenu::Builder(kestrel::HeroTemplateConfigs::Load(dir).heroes, LobbyParts);
    } catch (const std::exception& e) {
        std::cerr << "content: " << e.what() << "\n";
        return kestrel::GameProcess::kContent;
    }
    if (args.speed == "max") {
        // 0 stands for unpaced, as in RunBattle.
        play.speed = 0;
        options.soloRooms = true;  // faster than real time: nobody else may share the room
    } else {
        try {
            std::size_t used = 0;
            play.speed = std::stod(args.speed, &used);
            // `used` catches text after the number, and !(speed > 0) catches zero, negative values
            // and NaN; the throw joins them with stod's own errors in one message.
            if (used != args.speed.size() || !(play.speed > 0)) throw std::invalid_argument("speed");
        } catch (const std::exception&) {
            std::cerr << "--speed wants a positive number or \"max\", got \"" << args.speed << "\"\n";
            return kestrel::GameProcess::kArguments;
        }
    }
    if (!args.hero.empty()) {
        auto hero = kestrel::TryParse<kestrel::HeroType>(args.hero);
        if (!hero || *hero == kestrel::HeroType::None) {
            std::cerr << "unknown hero \"" << args.hero << "\"\n";
            return kestrel::GameProcess::kArguments;
        }
        // The choice goes to the play options and the process options, and further down to the
        // tutorial pilot; a change here has to keep the three in step.
        play.hero = *hero;
        options.newAccountHero = *hero;
    }
    options.skipTutorial = args.skipTutorial;
    // The name is only typed in the tutorial, so with --skip-tutorial it is not checked, and
    // play.firstRun stays unset.
    if (!args.skipTutorial) {
        const std::string problem = kestrel::DisplayNameRules::Check(args.name);
        if (!problem.empty()) {
            std::cerr << "--name \"" << args.name << "\": " << problem << "\n";
            return kestrel::GameProcess::kArguments;
        }
        kestrel::TutorialPilot::Options first;
        // A new player has to choose some hero in the tutorial; without --hero it is Tom.
        first.hero = play.hero.value_or(kestrel::HeroType::Tom);
        first.name = args.name;
        play.firstRun = std::make_shared<kestrel::TutorialPilot>(first);
    }
    std::string error;
    int code = 0;
    // On failure Open returns null and fills in `error` and `code`; the code becomes the exit
    // status.
    auto process = kestrel::GameProcess::Open(options, error, code);
    if (!process) {
        std::cerr << "play: " << error << "\n";
        return code;
    }
    // "final" must be what the backend holds, as a separate request reads it.
    kestrel::GameProcess* game = process.get();
    // This and the callbacks below hold plain pointers. They stay valid because `process` lives
    // until RunPlay returns, which is after the run has ended.
    play.readBackendAccount = [game](std::string& error) { return game->ReadBackendAccount(error); };
    kestrel::World* world = &process->world();
    if (args.offline)
        if (kestrel::KestrelConfig* settings = kestrel::KestrelConfig::Of(*world))
            settings->PASS_FIND_MATCH = true;
    // Set before the session starts, so that even its first purchase meets the checkpoint.
    StopAtStoreCheckpoint(*world, args.stopAt);
    // The flow's dialogs are the lobby's from the first sign-in on, as in the window.
    kestrel::LobbyMenu::UseLobbyDialogs(*world);
    play.answerDialog = [world] { return AnswerLobbyDialog(*world); };
    play.toHome = [world] {
        // If the world has no UIManager, the callback does nothing.
        if (kestrel::UIManager* lobby = kestrel::UIManager::Of(*world)) {
            lobby->ShowPerspectiveCamera();
            lobby->ShowScreen("ScreenHome");
        }
    };
    HeadlessPlay::Outcome outcome = HeadlessPlay::Run(process->world(), play);
    // Printed for a failed session too, so a script reading stdout gets the document either way;
    // the failed step is named on stderr, and its status is the exit code.
    std::cout << outcome.document.dump() << "\n";
    if (outcome.status != HeadlessPlay::kOk)
        std::cerr << "play: failed at " << HeadlessPlay::StepName(outcome.status) << ": " << outcome.problem
                  << "\n";
    return outcome.status;
}

}  // namespace

// Declares the subcommands, parses the command line, resolves the content folder and hands over to
// the function of the chosen subcommand. Options are bound to local variables: parsing writes
// straight into them, so they have to live until after CLI11_PARSE, and their initial values serve
// as the defaults.
int main(int argc, char** argv) {
    CLI::App app{"Kestrel game client without a window: content checks and headless battles",
                 "kestrel-headless"};
    app.set_version_flag("--version", std::string("kestrel-headless ") + KESTREL_VERSION);

    std::string contentDir;
    app.add_option("--content", contentDir,
                   "Content folder (default: $KESTREL_CONTENT_DIR, else the source tree's content/)")
        ->type_name("DIR");

    CLI::App* check =
        app.add_subcommand("check", "Load and validate every content table and print a summary");

    CLI::App* battle =
        app.add_subcommand("battle", "Run one complete battle headless and print its JSON document");
    // Shared between subcommands, which works because only one can be chosen per run: `verbose`
    // serves battle and replay, while play keeps its own in PlayArguments.
    bool offline = false, asJson = false, verbose = false;
    std::string relayAddress;
    int clients = 2;
    // Parsing fills this in directly, apart from the hero, which arrives as text in heroName and
    // is converted by RunBattle.
    kestrel::BattleOptions options;
    std::string heroName;
    std::vector<std::string> leaves, drops;
    std::string battleSpeed = "1";
    auto* offlineFlag = battle->add_flag("--offline", offline, "One client alone, no network (the default)");
    auto* relayOption = battle->add_option("--relay", relayAddress, "Play through the relay at HOST:PORT")
                            ->type_name("HOST:PORT");
    // Giving both is a parse error, so RunBattle can go by the relay address alone.
    offlineFlag->excludes(relayOption);
    battle->add_option("--clients", clients, "Client instances in this process (with --relay)")
        ->check(CLI::Range(1, 15));
    battle->add_option("--bots", options.bots, "Bots in the battle")->check(CLI::Range(0, 14));
    // Required here, unlike in play, so whoever starts a battle always knows the seed to repeat it
    // with.
    battle->add_option("--seed", options.seed, "Seed of the battle")->required();
    battle->add_option("--hero", heroName,
                       "The local player's hero (default: a random hero, the same for the same --seed)");
    battle
        ->add_option("--start-phase", options.startPhase,
                     "Seconds before bots come and the start countdown runs")
        ->check(CLI::Range(1.0f, 600.0f));
    battle
        ->add_option("--max-battle-seconds", options.maxBattleSeconds, "Give up after this much battle time")
        ->check(CLI::PositiveNumber);
    battle->add_option("--leave", leaves, "With --relay: client K leaves the room at that battle time")
        ->type_name("K@SECONDS");
    battle
        ->add_option("--drop", drops,
                     "With --relay: client K falls silent at that battle time, without a goodbye; with "
                     "+DOWN its network is back after DOWN seconds and it rejoins its room")
        ->type_name("K@SECONDS[+DOWN]");
    battle
        ->add_option("--speed", battleSpeed,
                     "With --relay: game seconds per real second, as a player's client runs (1), or \"max\" "
                     "(unpaced: the relay's and the network's delays shrink against the battle's clock)")
        ->capture_default_str();
    std::string recordPath, account;
    battle
        ->add_option(
            "--record", recordPath,
            "Write the battle's log to FILE (through a relay: client 1's view, with what it received)")
        ->type_name("FILE");
    battle->add_option("--account", account, "With --record: the account the log says played it")
        ->type_name("ID");
    battle->add_flag("--json", asJson, "Print the JSON document (always on; kept for scripts)");
    battle->add_flag("--verbose", verbose, "Keep the game's log on stderr");
    CLI::App* replay =
        app.add_subcommand("replay", "Play a recorded battle log again headless and print its JSON document");
    std::string replayPath;
    replay->add_option("FILE", replayPath, "The log (kestrel-headless battle --record)")->required();
    replay->add_flag("--json", asJson, "Print the JSON document (always on; kept for scripts)");
    replay->add_flag("--verbose", verbose, "Keep the game's log on stderr");
    CLI::App* play = app.add_subcommand(
        "play",
        "A whole player session: sign-in, lobby, search, battles played by the pilot, results and rewards");
    PlayArguments playArgs;
    auto* backendOption =
        play->add_option("--backend", playArgs.backend, "The backend at this URL (default: embedded)")
            ->type_name("URL");
    auto* relayPlayOption =
        play->add_option("--relay", playArgs.relay, "The relay at HOST:PORT (default: embedded)")
            ->type_name("HOST:PORT");
    // Each needs the other, so a session has either its own backend and relay or two given ones,
    // never a mixture of embedded and given.
    backendOption->needs(relayPlayOption);
    relayPlayOption->needs(backendOption);
    play->add_option("--data", playArgs.data, "Data folder (default: the user's data folder)")
        ->type_name("DIR");
    play->add_option("--battles", playArgs.battles, "Battles to play")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    play->add_option("--hero", playArgs.hero, "The hero to play (a new player chooses it in the tutorial)");
    play->add_option("--name", playArgs.name, "The name a new player types in the tutorial")
        ->capture_default_str();
    play->add_flag("--skip-tutorial", playArgs.skipTutorial,
                   "A new player goes straight to the lobby (no hero choice, training or tutorial battle)");
    play->add_flag("--offline", playArgs.offline,
                   "The lobby's battles are played offline, alone with bots (a verifying backend pays the rank its "
                   "replay of their battle log reaches; not with --start-phase)");
    play->add_option("--seed", playArgs.seed, "Seed of this session's own draws (default: random)");
    play->add_option("--start-phase", playArgs.startPhase,
                     "Seconds before the bots come (default: the content's)")
        ->check(CLI::Range(1.0f, 600.0f));
    play->add_option("--speed", playArgs.speed,
                     "Game seconds per real second, or \"max\" (rooms of this session only)")
        ->capture_default_str();
    play->add_option("--script", playArgs.script,
                     "Lobby actions to run in order, one a line (open-box SLOT [gems], start-countdown SLOT, "
                     "battle, wait SECONDS, ...); replaces --battles")
        ->type_name("FILE");
    play->add_flag("--json", asJson, "Print the JSON document (always on; kept for scripts)");
    play->add_flag("--verbose", playArgs.verbose, "Keep the game's log on stderr");
    // The set of names is checked because the callback only compares text: a misspelt name would
    // never match, and the session would run on without stopping.
    play->add_option(
            "--stop-at", playArgs.stopAt,
            "Testing aid for crash tests: at this moment of a store purchase, say so on stderr and "
            "wait to be killed (pending-written: the paid purchase is on disk, the backend not asked "
            "yet; confirming: the backend credited it, the store still holds it)")
        ->check(CLI::IsMember({"pending-written", "confirming"}))
        ->group("Testing");
    CLI::App* lab = app.add_subcommand(
        "lab",
        "Many offline bot battles on worker processes: win shares, lengths, weapons, stuck bots (JSON)");
    kestrel::LabArguments labArgs;
    // Neither this nor --seeds is marked as required, because one of the two is enough; RunLab
    // refuses a call without both. The lower limit of 1 keeps 0 free to mean not given.
    lab->add_option("--battles", labArgs.battles, "Battles to play (seeds 1..N, or the first N of --seeds)")
        ->check(CLI::Range(1, 1000000));
    lab->add_option("--jobs", labArgs.jobs, "Worker processes (default: one per core)")
        ->check(CLI::Range(1, 256));
    lab->add_option("--seeds", labArgs.seeds, "Seeds to play")->type_name("A..B");
    lab->add_option("--hero", labArgs.hero, "The local player's hero (default: drawn from each seed)");
    lab->add_option("--bots", labArgs.bots, "Bots in each battle")
        ->check(CLI::Range(0, 14))
        ->capture_default_str();
    lab->add_option("--out", labArgs.out, "Folder for report.json, report.md and the charts")
        ->type_name("DIR");
    lab->add_flag("--json", asJson, "Print the JSON report (always on; kept for scripts)");
    // Exactly one subcommand has to be named, so exactly one of the parsed() tests below is true.
    app.require_subcommand(1);

    // The macro returns from main on a parse error and also after --help or --version, so the code
    // below sees only a complete and valid command line.
    CLI11_PARSE(app, argc, argv);

    // Without --content an empty optional is passed, which leaves the choice of the folder to
    // ResolveDir.
    const auto dir = kestrel::ContentFiles::ResolveDir(
        contentDir.empty() ? std::nullopt : std::optional<std::string>(contentDir));
    if (check->parsed()) {
        std::cout << "content: " << dir.string() << "\n";
        // Run counts the tables that failed, so one broken table does not hide the others; any
        // count above 0 gives exit code 1.
        int failures = kestrel::ContentCheck::Run(ClientTables(), dir, std::cout, std::cerr);
        if (failures > 0) {
            std::cerr << failures << (failures == 1 ? " table" : " tables") << " failed\n";
            return 1;
        }
        return 0;
    }
    if (play->parsed()) return RunPlay(dir, playArgs);
    if (lab->parsed()) {
        // The program name is fixed instead of taken from argv[0], so the report does not depend
        // on the path it was started by. The arguments follow with a space before each and no
        // quotes, as in "kestrel-headless lab --seeds 1..50".
        labArgs.command = "kestrel-headless";
        for (int i = 1; i < argc; ++i) labArgs.command += std::string(" ") + argv[i];
        return kestrel::RunLab(dir, labArgs);
    }
    if (battle->parsed())
        return RunBattle(dir, offline, relayAddress, clients, options, heroName, leaves, drops, battleSpeed,
                         recordPath, account, verbose);
    if (replay->parsed()) return RunReplay(dir, replayPath, verbose);
    return 0;
}
