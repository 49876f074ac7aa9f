/*
 * Sends hero selection, upgrade and card requests as typed log events to the backend of the
 * component's world. Each request wraps its ids in a small attribute object and hands both
 * callbacks to GSRequest::SendTyped, which runs `callback` for a parsed reply and `failed`
 * otherwise. No local hero data is changed here.
 */
#include "gameserver/GSHeroesMgrAPI.h"

namespace kestrel {

void GSHeroesMgrAPI::Initiate() {
    // A second copy of the component fails this test and is not kept across scene loads.
    if (IsInstance()) world().scenes().DontDestroyOnLoad(gameObject());
}

void GSHeroesMgrAPI::SelectHero(std::uint8_t heroId, GSRequest::Callback<ResponseSelectHero> callback,
                                GSRequest::Failed failed) {
    GSRequest::SendTyped<ResponseSelectHero>(world(), "SET_HERO_SELECTED", {{"heroId", heroId}},
                                             std::move(callback), std::move(failed), "Error ");
}

void GSHeroesMgrAPI::UpgradeHero(const RequestUpgradeHero& request,
                                 GSRequest::Callback<ResponseUpgradeHero> callback,
                                 GSRequest::Failed failed) {
    GSRequest::SendTyped<ResponseUpgradeHero>(world(), "UPGRADE_HERO", {{"heroId", request.heroId}},
                                              std::move(callback), std::move(failed), "Error ");
}

void GSHeroesMgrAPI::AddHeroCard(std::int32_t heroId, std::int32_t cardNum,
                                 GSRequest::Callback<ResponseAddHeroCard> callback,
                                 GSRequest::Failed failed) {
    GSRequest::SendTyped<ResponseAddHeroCard>(world(), "ADD_HERO_CARD",
                                              {{"heroId", heroId}, {"cardNum", cardNum}}, std::move(callback),
                                              std::move(failed), "Error ");
}

}  // namespace kestrel
