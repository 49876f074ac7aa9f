#pragma once
// The same character with nothing added.
#include "character/PlayerManager.h"

namespace kestrel {

class OtherPlayer : public PlayerManager {};

}  // namespace kestrel
