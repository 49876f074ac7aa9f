/*
 * Connects a character to its health bar, aim indicator, minimap marker and the world's damage
 * numbers. Attach puts the part on a hero, either directly or from a template wrapped by
 * AddToHeroTemplate. OnInitiate then finds or makes the bar, subscribes it to health changes and
 * prepares the indicator. The later calls forward through the Ref links and do nothing while a
 * link is empty.
 */
#include "presentation/PlayerGUI.h"

#include "character/PlayerManager.h"
#include "foundation/TemplateRegistry.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "presentation/BulletDirectRange.h"
#include "presentation/MapMarker.h"
#include "presentation/UIHealth.h"
#include "presentation/UIHealthMgr.h"
#include "presentation/UITextDamage.h"

#include <string>

namespace kestrel {

UIHealth* PlayerGUI::UIHealthBar() const {
    return uiHealth.get();
}

BulletDirectRange* PlayerGUI::RangeMgr() const {
    return rangeMgr.get();
}

PlayerGUI& PlayerGUI::Attach(GameObject& hero, PlayerManager& manager) {
    if (auto* existing = hero.GetComponent<PlayerGUI>()) return *existing;
    PlayerGUI& gui = hero.AddComponent<PlayerGUI>();
    gui.SetPlayerMgr(&manager);
    // The hero's marker on the minimap, shown from the hero's initiation while it is seen.
    if (!manager.mapMarker) {
        // The marker is a child of the hero and is switched off before MapMarker is added, so it
        // starts hidden. Storing it in the manager is what stops a second one from being made.
        GameObject& marker = hero.world().CreateObject("MapMarker");
        marker.transform().SetParent(&hero.transform(), false);
        marker.SetActive(false);
        marker.AddComponent<MapMarker>().markerSize = kMarkerSize;
        manager.mapMarker = marker.ref();
    }
    return gui;
}

bool PlayerGUI::AddToHeroTemplate(std::string_view templateName) {
    const Template* registered = TemplateRegistry::Find(templateName);
    if (!registered) return false;
    // The old build function is copied out first because the new template is registered under the
    // same name and has to call it. It runs before Attach so that a PlayerManager it adds can be
    // found; an object without one gets no GUI part.
    auto build = registered->build;
    TemplateRegistry::Register(Template{std::string(templateName), [build](GameObject& object) {
                                            if (build) build(object);
                                            if (auto* manager = object.GetComponent<PlayerManager>())
                                                Attach(object, *manager);
                                        }});
    return true;
}

void PlayerGUI::OnInitiate(PlayerManager& manager) {
    BasePlayerComponent::OnInitiate(manager);
    // A linked bar is kept; otherwise an existing bar for this character is preferred over making
    // a new one.
    if (!uiHealth) {
        if (auto* bars = world().FindObjectOfType<UIHealthMgr>(true)) {
            if (UIHealth* bar = bars->Find(manager)) {
                uiHealth = Ref<UIHealth>(bar);
            } else if (UIHealth* made = bars->InstantiateHealth(manager)) {
                uiHealth = Ref<UIHealth>(made);
            }
        }
    }
    // Without flag pictures in the image tables the flag would be a blank patch.
    if (UIHealth* bar = uiHealth.get()) {
        if (Image* flag = bar->imgFlag.get(); flag && flag->sprite.empty())
            flag->gameObject().SetActive(false);
    }
    // The handler holds a Ref and tests it when the event fires, since the part may be gone by
    // then.
    manager.OnUpdateHealthUI.Add([self = Ref<PlayerGUI>(this)](std::int32_t health) {
        if (self) self->UpdateUIHealth(health);
    });
    // Only the owning client aims, so other characters keep rangeMgr empty and their range calls
    // have no effect. The child search includes inactive objects, which finds an indicator that is
    // currently hidden.
    if (manager.IsMine && !rangeMgr) {
        BulletDirectRange* range = manager.gameObject().GetComponentInChildren<BulletDirectRange>(true);
        if (!range) range = &BulletDirectRange::Create(manager.gameObject());
        range->Initiate(manager);
        rangeMgr = Ref<BulletDirectRange>(range);
    }
}

// The part stays enabled after death: the bar still has to be told to hide.
void PlayerGUI::OnPlayerDead() {
    IsVisible(false);
}

void PlayerGUI::IsVisible(bool visible) {
    if (UIHealth* bar = uiHealth.get()) bar->IsVisible(visible);
    if (BulletDirectRange* range = rangeMgr.get()) range->gameObject().SetActive(visible);
}

// A disguise hides just the bar; unlike IsVisible, it leaves the aim indicator alone so the owner
// can still aim.
void PlayerGUI::IsMischief(bool disguised) {
    if (UIHealth* bar = uiHealth.get()) bar->IsVisible(!disguised);
}

void PlayerGUI::SetCooldown(float seconds) {
    if (UIHealth* bar = uiHealth.get()) bar->SetCooldown(seconds);
}

void PlayerGUI::EffectUnlockWeapon(const Sprite& icon) {
    if (UIHealth* bar = uiHealth.get()) bar->TakeWeaponIcon(icon);
}

void PlayerGUI::UpdateUIHealth(std::int32_t health) {
    if (UIHealth* bar = uiHealth.get()) bar->UpdateHealthUI(health);
}

void PlayerGUI::UpdateUIMaxHealth(std::int32_t health) {
    UpdateUIHealth(health);
}

void PlayerGUI::ActiveRangeUI(UIRangeType type, float range, float spreadAngle, float radius) {
    Log::Info("Active range :{0}", range);
    if (BulletDirectRange* indicator = rangeMgr.get())
        indicator->ActiveRange(type, range, spreadAngle, radius);
}

void PlayerGUI::DeactiveRangeUI() {
    if (BulletDirectRange* indicator = rangeMgr.get()) indicator->DeactiveRange();
}

void PlayerGUI::FollowDirect(glm::vec2 direction) {
    if (BulletDirectRange* indicator = rangeMgr.get()) indicator->FollowDirect(direction);
}

void PlayerGUI::SpawnTextDamage(std::int32_t amount) {
    // Looked up on each call and not cached; a world without UITextDamage shows no number.
    auto* numbers = world().FindObjectOfType<UITextDamage>(true);
    if (numbers) numbers->ReceiveDamage(static_cast<std::int16_t>(amount), transform().position());
}

}  // namespace kestrel
