#pragma once
// How a killer fought, as the picture the kill feed shows between the names: the weapon the
// killer holds ready (the stance it last took up or aimed, at the grade it carries) or its own
// skill's icon. The death itself does not say which shot killed, so this is the killer's
// weapon at the moment of the kill.
#include <string>

namespace kestrel {

class PlayerManager;

class KillCause {
public:
    // The sprite key, or empty when nothing is known (no weapon or skill records).
    static std::string IconOf(PlayerManager& killer);
};

}  // namespace kestrel
