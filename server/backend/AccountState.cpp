#include "server/backend/AccountState.h"

namespace kestrel::backend {

GsHeroData* AccountState::FindHero(int heroId) {
    for (GsHeroData& h : heroes)
        if (h.index == heroId) return &h;
    return nullptr;
}

GSCheckPointData* AccountState::FindLeaguePoint(int pointId) {
    for (GSCheckPointData& p : leagues)
        if (p.pointId == pointId) return &p;
    return nullptr;
}

GSMasteryCheckPointData& AccountState::MasteryOf(int heroId) {
    for (GSMasteryCheckPointData& m : mastery)
        if (m.heroId == heroId) return m;
    mastery.push_back(GSMasteryCheckPointData{heroId, {}});
    return mastery.back();
}

GSAuthenticateData AccountState::Snapshot() const {
    GSAuthenticateData d;
    d.userData = user;
    d.heroesData = heroes;
    d.leaguesData = leagues;
    d.heroesLeague = mastery;
    d.boxesData = boxes;
    d.dailyReward = daily;
    d.pendingBoxes.assign(pendingBoxes.begin(), pendingBoxes.end());
    return d;
}

}  // namespace kestrel::backend
