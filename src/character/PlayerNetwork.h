#pragma once
// A placeholder part of a hero's template; it knows nothing.
#include "character/BasePlayerComponent.h"

namespace kestrel {

class GameObject;

class PlayerNetwork : public BasePlayerComponent {
public:
    // Always null: there is nothing to find.
    static PlayerNetwork* GetPlayerNetwork(GameObject& heroTemplate);
};

}  // namespace kestrel
