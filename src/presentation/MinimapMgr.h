#pragma once
// The minimap's frame: the local hero's portrait.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Image;
class PlayerManager;

class MinimapMgr : public Component {
public:
    Ref<Image> imgHeroIcon;
    void Initiate(PlayerManager& player);
};

}  // namespace kestrel
