/*
 * Copies the hero's avatar key into the portrait; without an image or hero data, nothing changes.
 */
#include "presentation/MinimapMgr.h"

#include "character/PlayerManager.h"
#include "data/HeroDataModel.h"
#include "platform/ui/Image.h"

namespace kestrel {

void MinimapMgr::Initiate(PlayerManager& player) {
    Image* icon = imgHeroIcon.get();
    if (icon && player.HeroData()) icon->sprite = player.HeroData()->Avatar().key;
}

}  // namespace kestrel
