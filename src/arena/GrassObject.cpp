/*
 * Hides characters through the bush's trigger events, and fades the bush itself through
 * EnableEffect and DisableEffect. The two paths are independent: the triggers act on the
 * character, the effects on the renderer and the shadow.
 */
#include "arena/GrassObject.h"

#include "character/PlayerManager.h"
#include "foundation/TagContant.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/tween/TweenSystem.h"
#include "platform/visual/DiscRenderer.h"
#include "platform/visual/Renderer.h"

namespace kestrel {

namespace {

PlayerManager* CharacterOf(Collider& collider) {
    if (!collider.CompareTag(TagContant::PLAYER)) return nullptr;
    return collider.gameObject().GetComponent<PlayerManager>();
}

}  // namespace

void GrassObject::Start() {
    if (Renderer* r = render.get()) defaultColor = r->color();
    if (DiscRenderer* s = shadow.get()) shadowAlpha = s->color().a;
}

void GrassObject::FadeTo(float alpha) {
    Renderer* r = render.get();
    if (!r) return;
    TweenSystem& tweens = TweenSystem::Of(world());
    // Ends the fade still running on this renderer; otherwise a quick enter and leave would have
    // two tweens pulling its alpha in different directions.
    tweens.KillTarget(r);
    tweens.Fade(*r, alpha, kFadeSeconds);
}

void GrassObject::EnableEffect() {
    FadeTo(kSeeThroughAlpha);
    // Works from the alpha stored by Start, not the current one, so repeated calls do not
    // compound: 0.5 gives 0.25 each time.
    if (DiscRenderer* s = shadow.get()) s->SetColor(Color::Black().WithAlpha(shadowAlpha * 0.5f));
}

void GrassObject::DisableEffect() {
    FadeTo(1.0f);
    if (DiscRenderer* s = shadow.get()) s->SetColor(s->color().WithAlpha(shadowAlpha));
}

void GrassObject::OnTriggerEnter(Collider& other) {
    if (PlayerManager* character = CharacterOf(other)) character->DoInvisible();
}

void GrassObject::OnTriggerExit(Collider& other) {
    if (PlayerManager* character = CharacterOf(other)) character->DoUninvisible();
}

}  // namespace kestrel
