/*
 * Answers each lookup with null, so callers must expect that.
 */
#include "character/PlayerNetwork.h"

namespace kestrel {

PlayerNetwork* PlayerNetwork::GetPlayerNetwork(GameObject&) { return nullptr; }

}  // namespace kestrel
