/*
 * Writes a chosen hero into the account mirror before the request goes out, then lets the answers
 * settle what stays there. Select counts a request up and Answer counts it down, with or without a
 * client, so the count shows when the last one is settled. At zero the mirror is compared with the
 * last accepted hero and corrected if they differ.
 */
#include "lobby/home/HeroSelection.h"

#include "data/ResponseSelectHero.h"
#include "gameserver/GSRequest.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/home/LobbyLinks.h"
#include "platform/base/Log.h"
#include "platform/core/Ref.h"

namespace kestrel {

HeroSelection& HeroSelection::Ensure(World& world) {
    return LobbyLinks::Ensure<HeroSelection>(world, "HeroSelection");
}

void HeroSelection::Select(std::uint8_t heroId, Done done) {
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    if (!mirror || !mirror->UserData()) {
        if (done) done(false, 0);
        return;
    }
    // Read once, before the first SetHeroSelected overwrites the mirror; later it would hold a
    // choice that may still be refused.
    if (!known_) {
        accepted_ = mirror->UserData()->heroSelectedId;
        known_ = true;
    }
    mirror->SetHeroSelected(heroId);
    ++inFlight_;
    IBackendClient* client = GSRequest::Client(world());
    // Having no client counts as a refusal: the count goes back down, the mirror is corrected and
    // `done` runs before Select returns.
    if (!client) {
        Answer(heroId, false, done);
        return;
    }
    Ref<HeroSelection> self(this);
    client->LogEvent("SET_HERO_SELECTED", {{"heroId", heroId}},
                     [self, heroId, done = std::move(done)](const BackendReply& reply) {
                         HeroSelection* s = self.get();
                         // When this component is gone by the time the answer comes, the answer is
                         // dropped and `done` is not called.
                         if (!s) return;
                         bool ok = false;
                         if (reply.HasErrors()) {
                             Log::Error("Error {0}", reply.JSONString());
                         } else if (auto answer = GSRequest::ParseResponse<ResponseSelectHero>(reply)) {
                             ok = answer->statusCode == 200;
                             if (ok)
                                 Log::Info("Success update selected hero");
                             else
                                 Log::Warning("SET_HERO_SELECTED {0} refused: {1}", heroId,
                                              answer->statusCode);
                         }
                         s->Answer(heroId, ok, done);
                     });
}

void HeroSelection::Answer(std::uint8_t heroId, bool ok, const Done& done) {
    --inFlight_;
    // From hero 1, choose 2 and then 3. If 2 is accepted, accepted_ becomes 2 with one request
    // waiting; if 3 is then refused, the count is zero, the mirror's 3 differs from 2 and goes
    // back to 2.
    if (ok) accepted_ = heroId;
    UIDataMgr* mirror = LobbyLinks::Registered<UIDataMgr>(world());
    GSUserData* account = mirror ? mirror->UserData().get() : nullptr;
    // Once every selection is answered the mirror names the hero the backend accepted last;
    // while one is still waiting, its answer decides.
    if (inFlight_ == 0 && account && account->heroSelectedId != accepted_) {
        mirror->SetHeroSelected(accepted_);
        reverted.Invoke(accepted_);
    }
    // Runs after the correction, so the hero passed on is the one the mirror ends up with; while
    // another request waits, it is the newest choice.
    if (done) done(ok, account ? account->heroSelectedId : 0);
}

}  // namespace kestrel
