#pragma once
// Hero requests. Error replies are logged as "Error ..." and the callback is not run.
#include "data/ResponseAddHeroCard.h"
#include "data/ResponseSelectHero.h"
#include "data/ResponseUpgradeHero.h"
#include "foundation/SingletonComponent.h"
#include "gameserver/GSRequest.h"
#include "gameserver/RequestUpgradeHero.h"

#include <cstdint>

namespace kestrel {

class GSHeroesMgrAPI : public SingletonComponent<GSHeroesMgrAPI> {
public:
    void Initiate() override;
    // "SET_HERO_SELECTED"; the caller mirrors the choice first (UIDataMgr::SetHeroSelected).
    void SelectHero(std::uint8_t heroId, GSRequest::Callback<ResponseSelectHero> callback = {},
                    GSRequest::Failed failed = {});
    // "UPGRADE_HERO": on 200 the reply has the account after paying and the hero's new record.
    void UpgradeHero(const RequestUpgradeHero& request, GSRequest::Callback<ResponseUpgradeHero> callback,
                     GSRequest::Failed failed = {});
    // Developer: "ADD_HERO_CARD".
    void AddHeroCard(std::int32_t heroId, std::int32_t cardNum,
                     GSRequest::Callback<ResponseAddHeroCard> callback = {}, GSRequest::Failed failed = {});
};

}  // namespace kestrel
