#pragma once
// The one way a hero becomes the player's selected hero, for every lobby screen: the choice is
// mirrored at once, sent as "SET_HERO_SELECTED", and put back when the backend refuses it or the
// request fails, so the mirror never names a hero the backend would not credit a battle to.
//
// Put back means: once no selection waits for its answer, to the hero the backend accepted last
// (the mirror's choice before the first selection of this lobby when it accepted none). `reverted` is raised
// with the hero put back, so screens showing the selected hero follow.
#include "foundation/SingletonComponent.h"
#include "platform/base/Event.h"

#include <cstdint>
#include <functional>

namespace kestrel {

class World;

class HeroSelection : public SingletonComponent<HeroSelection> {
public:
    // ok: the backend accepted; selected: the mirror's selected hero after the answer.
    using Done = std::function<void(bool ok, std::uint8_t selected)>;

    // The lobby's instance, made on first use.
    static HeroSelection& Ensure(World& world);

    // Without a signed-in account nothing is mirrored or sent and `done` gets false.
    void Select(std::uint8_t heroId, Done done = {});

    bool pending() const { return inFlight_ > 0; }
    Event<std::uint8_t> reverted;

private:
    void Answer(std::uint8_t heroId, bool ok, const Done& done);

    int inFlight_ = 0;  // selections waiting for their answer
    bool known_ = false;
    std::uint8_t accepted_ = 0;  // the backend's selection as last known
};

}  // namespace kestrel
