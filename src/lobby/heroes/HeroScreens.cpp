/*
 * Offers the hero screen to a lobby as a template, so the screen is built when first asked for.
 */
#include "lobby/heroes/HeroScreens.h"

#include "lobby/framework/UIManager.h"
#include "lobby/heroes/ScreenCharacter.h"
#include "lobby/home/LobbyBuilder.h"

namespace kestrel {

void HeroScreens::Configure(LobbyOptions& options) {
    options.parts.push_back(&HeroScreens::Install);
}

void HeroScreens::Install(World&, LobbyScene& lobby) {
    // The literal must equal TypeName<ScreenCharacter>(), or a repeated Install would add a second
    // template.
    if (!lobby.manager || lobby.manager->FindScreenTemplate("ScreenCharacter")) return;
    lobby.manager->AddScreenTemplate<ScreenCharacter>(
        [](RectTransform& container) -> ScreenCharacter& { return ScreenCharacter::Build(container); });
}

}  // namespace kestrel
