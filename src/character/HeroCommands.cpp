/*
 * Turns control commands into calls on the hero, either at once or by way of a sink stored as a
 * service of the hero's world. A sink that wants a command carried out calls Apply; calling Issue
 * would hand the command straight back to the sink.
 */
#include "character/HeroCommands.h"

#include "character/PlayerManager.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
// Gives the sink a type of its own, by which the world's services can find it.
struct SinkSlot {
    HeroCommands::Sink sink;
};
}  // namespace

void HeroCommands::Issue(PlayerManager& hero, const HeroCommand& command) {
    // A world that never had a sink and one whose sink was emptied both fall through to Apply.
    if (const SinkSlot* slot = hero.world().GetService<SinkSlot>(); slot && slot->sink) {
        slot->sink(hero, command);
        return;
    }
    Apply(hero, command);
}

void HeroCommands::Apply(PlayerManager& hero, const HeroCommand& command) {
    // The kind decides how a and b are read; a kind outside these cases does nothing.
    switch (command.kind) {
        case HeroCommand::kMove:
            hero.UpdateMoverment(command.direction);
            break;
        case HeroCommand::kAim:
            hero.FollowJoystickShoot(command.direction);
            break;
        case HeroCommand::kLockRotation:
            hero.SetLockRotation(command.a != 0);
            break;
        case HeroCommand::kSkill:
            hero.UseSkill(static_cast<CommonSkillType>(command.a), static_cast<CommonSkillLevel>(command.b),
                          command.direction);
            break;
        case HeroCommand::kItem:
            hero.ApplyItem(static_cast<ItemType>(command.a));
            break;
    }
}

void HeroCommands::SetSink(World& world, Sink sink) {
    world.GetOrAddService<SinkSlot>().sink = std::move(sink);
}

}  // namespace kestrel
