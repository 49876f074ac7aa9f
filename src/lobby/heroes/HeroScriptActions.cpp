/*
 * Runs the hero screen's select and upgrade operations for scripts and turns the outcome into a
 * JSON reply. Both actions start with OpenOn, which parses the hero id and brings the screen up on
 * that hero; when it returns null it has already replied, so the caller just returns. After that a
 * refusal by the screen's checks is answered at once, while a request that goes out is answered
 * from the screen's callback.
 */
#include "lobby/heroes/HeroScriptActions.h"

#include "flow/PlayScript.h"

#include "lobby/framework/UIManager.h"
#include "lobby/heroes/ScreenCharacter.h"
#include "lobby/home/LobbyLinks.h"

#include <charconv>

namespace kestrel {

namespace {
nlohmann::json Error(std::string text) {
    return nlohmann::json{{"error", std::move(text)}};
}

// The hero screen showing hero `args[0]`, or null with the reply already sent.
ScreenCharacter* OpenOn(World& world, const std::vector<std::string>& args,
                        const HeroScriptActions::Reply& reply) {
    int hero = 0;
    const std::string arg = args.empty() ? std::string() : args[0];
    // The whole text has to be a number from 1 to 255: "7x" stops the parse before the end and is
    // refused, and so are an empty text, "0" and "300".
    auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), hero);
    if (arg.empty() || ec != std::errc() || end != arg.data() + arg.size() || hero < 1 || hero > 255) {
        reply(false, Error("H must be a hero id"));
        return nullptr;
    }
    UIManager* manager = LobbyLinks::Registered<UIManager>(world);
    ScreenCharacter* screen = manager ? manager->ShowScreen<ScreenCharacter>() : nullptr;
    // Null when no manager is registered or the lobby has no template for the screen. The current
    // screen has not changed then, so no Back is needed.
    if (!screen) {
        reply(false, Error("no hero screen in this lobby"));
        return nullptr;
    }
    // The hero screen is already up at this point, so an unknown hero has to leave it before the
    // reply.
    if (!screen->ShowHero(static_cast<HeroType>(hero))) {
        screen->Back();
        reply(false, Error("no hero " + arg + " in the game"));
        return nullptr;
    }
    return screen;
}

// The reply text for a refused upgrade. Sent has none, because its answer comes through the
// callback.
const char* Why(ScreenCharacter::UpgradeResult result) {
    switch (result) {
        case ScreenCharacter::UpgradeResult::Pending:
            return "an upgrade is waiting for its answer";
        case ScreenCharacter::UpgradeResult::Locked:
            return "the hero is locked";
        case ScreenCharacter::UpgradeResult::AtTop:
            return "the hero is at its highest level";
        case ScreenCharacter::UpgradeResult::NoCoin:
            return ScreenCharacter::NO_COIN;
        case ScreenCharacter::UpgradeResult::NoCard:
            return ScreenCharacter::NO_CARD;
        case ScreenCharacter::UpgradeResult::Offline:
            return "no backend";
        case ScreenCharacter::UpgradeResult::Sent:
            return "";
    }
    return "";
}
}  // namespace

void HeroScriptActions::Register(ScriptActions& actions) {
    actions.Add("select-hero", "select-hero H",
                [](World& world, const std::vector<std::string>& args, ScriptActions::Reply reply) {
                    SelectHero(world, args, ScriptActions::Once(std::move(reply)));
                });
    actions.Add("upgrade-hero", "upgrade-hero H",
                [](World& world, const std::vector<std::string>& args, ScriptActions::Reply reply) {
                    UpgradeHero(world, args, ScriptActions::Once(std::move(reply)));
                });
}

void HeroScriptActions::SelectHero(World& world, const std::vector<std::string>& args, Reply reply) {
    ScreenCharacter* screen = OpenOn(world, args, reply);
    if (!screen) return;
    if (!screen->CurrentUnlocked()) {
        screen->Back();
        reply(false, Error("the hero is locked"));
        return;
    }
    screen->SelectCurrent([reply](bool ok, std::uint8_t selected) {
        reply(ok, nlohmann::json{{"accepted", ok}, {"heroSelectedId", selected}});
    });
}

void HeroScriptActions::UpgradeHero(World& world, const std::vector<std::string>& args, Reply reply) {
    ScreenCharacter* screen = OpenOn(world, args, reply);
    if (!screen) return;
    // The answer may come after this function has returned, so the callback keeps a Ref and tests
    // it before going back; the reply is sent either way.
    Ref<ScreenCharacter> self(screen);
    const ScreenCharacter::UpgradeResult result =
        screen->UpgradeButton([self, reply](bool ok, const ResponseUpgradeHero& answer) {
            if (ScreenCharacter* s = self.get()) s->Back();
            reply(ok, nlohmann::json(answer));
        });
    if (result != ScreenCharacter::UpgradeResult::Sent) {
        screen->Back();
        reply(false, Error(Why(result)));
    }
}

}  // namespace kestrel
