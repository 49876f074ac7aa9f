/*
 * Finds the weapon and private skill handlers on the character's object and passes each request to
 * the right one. Awake looks the handlers up, and OnInitiate starts them and fills the map of
 * weapons by type. Weapon calls go through GetActiveSkill, which reads that map, so before
 * OnInitiate they find no weapon. Private skill calls look their handler up afresh each time.
 */
#include "combat/PlayerSkill.h"

#include "combat/BoomSkillHandler.h"
#include "combat/LongGunSkillHandler.h"
#include "combat/ShortGunSkillHandler.h"
#include "foundation/EnumNames.h"
#include "platform/base/Log.h"

namespace kestrel {

void PlayerSkill::Awake() {
    FindHandlers();
}

void PlayerSkill::FindHandlers() {
    GameObject& o = gameObject();
    // Only empty references are looked up, so a handler that is already set is kept and the method
    // can run again.
    if (!skillBoomHandler) {
        if (auto* h = o.GetComponent<BoomSkillHandler>()) skillBoomHandler = Ref<BoomSkillHandler>(h);
    }
    if (!longGunHandler) {
        if (auto* h = o.GetComponent<LongGunSkillHandler>()) longGunHandler = Ref<LongGunSkillHandler>(h);
    }
    if (!shortGunHandler) {
        if (auto* h = o.GetComponent<ShortGunSkillHandler>()) shortGunHandler = Ref<ShortGunSkillHandler>(h);
    }
}

IPrivateSkillBase* PlayerSkill::PrivateSkillHandler() const {
    return gameObject().GetComponent<IPrivateSkillBase>();
}

void PlayerSkill::OnInitiate(PlayerManager& manager) {
    // Later calls are ignored, so the handlers are initiated once.
    if (isInitiate) return;
    BasePlayerComponent::OnInitiate(manager);
    isInitiate = true;
    // Catches handlers added to the object since Awake.
    FindHandlers();
    if (IPrivateSkillBase* handler = PrivateSkillHandler()) handler->OnInitiate(manager);
    dicCommonSkills_.clear();
    if (skillBoomHandler) dicCommonSkills_[CommonSkillType::bomb] = Ref<Component>(skillBoomHandler.get());
    if (longGunHandler) dicCommonSkills_[CommonSkillType::longGun] = Ref<Component>(longGunHandler.get());
    if (shortGunHandler) dicCommonSkills_[CommonSkillType::shortgun] = Ref<Component>(shortGunHandler.get());
    for (auto& [type, weapon] : dicCommonSkills_) {
        // The map holds plain components, so the weapon interface is reached by a cast at run
        // time.
        if (auto* skill = dynamic_cast<ISkillBase*>(weapon.get())) skill->OnInitiate(manager);
    }
}

ISkillBase* PlayerSkill::GetActiveSkill(CommonSkillType type) const {
    auto it = dicCommonSkills_.find(type);
    return it == dicCommonSkills_.end() ? nullptr : detail::ComponentCast<ISkillBase>(it->second.get());
}

// Lists the weapons in a fixed order, whether or not they have been picked up; types with no entry
// in the map are left out.
std::vector<ISkillBase*> PlayerSkill::GetAvailableCommonSkills() const {
    std::vector<ISkillBase*> list;
    for (CommonSkillType type : {CommonSkillType::default_skill, CommonSkillType::bomb,
                                 CommonSkillType::longGun, CommonSkillType::shortgun}) {
        if (ISkillBase* skill = GetActiveSkill(type)) list.push_back(skill);
    }
    return list;
}

void PlayerSkill::OnActivePrivateSkill(glm::vec2 direction) {
    if (IPrivateSkillBase* handler = PrivateSkillHandler()) handler->ActiveSkill(direction);
}

void PlayerSkill::OnActiveCommonSkill(CommonSkillType type, glm::vec2 direction) {
    ISkillBase* skill = GetActiveSkill(type);
    if (!skill) {
        Log::Error("error,active skill is error -- {0}", ToString(type));
        return;
    }
    skill->ActiveSkill(direction);
}

void PlayerSkill::SetActiveSkill(CommonSkillType type, CommonSkillLevel level) {
    if (ISkillBase* skill = GetActiveSkill(type)) skill->SetActive(level);
}

// True only if the held grade is below the offered one, so an equal or better weapon is not
// replaced; false for a type without a handler.
bool PlayerSkill::CheckSkillTake(CommonSkillType type, CommonSkillLevel level) const {
    ISkillBase* skill = GetActiveSkill(type);
    return skill && skill->CompareLevel(level);
}

bool PlayerSkill::IsUseDirectInput() const {
    IPrivateSkillBase* handler = PrivateSkillHandler();
    // A hero without a private skill counts as using direct input.
    return !handler || handler->IsUseDirectInput();
}

float PlayerSkill::GetCooldown() const {
    IPrivateSkillBase* handler = PrivateSkillHandler();
    return handler ? handler->GetCooldown() : 0.0f;
}

float PlayerSkill::GetCommonSkillCooldown(CommonSkillType type, CommonSkillLevel) const {
    ISkillBase* skill = GetActiveSkill(type);
    return skill ? skill->GetSkillCountdown() : 0.0f;
}

float PlayerSkill::GetCommonSkillRange(CommonSkillType type, CommonSkillLevel) const {
    ISkillBase* skill = GetActiveSkill(type);
    return skill ? skill->GetSkillRange() : 0.0f;
}

// With no such weapon the caller's level stays as passed in, except that none still becomes
// common.
void PlayerSkill::DropCommonSkill(CommonSkillType type, CommonSkillLevel& level) const {
    if (ISkillBase* skill = GetActiveSkill(type)) level = skill->GetCommonSkillLevel();
    if (level == CommonSkillLevel::none) level = CommonSkillLevel::common;
}

void PlayerSkill::DestroyBulletFromRPC(std::int16_t bulletId) {
    // Both guns' bullets arrive through this one call, and the id range alone tells them apart:
    // 1003 goes to the shotgun, 3 to the long gun. The two ranges must therefore not overlap.
    if (bulletId >= ShortGunSkillHandler::kFirstPelletId) {
        if (ShortGunSkillHandler* h = shortGunHandler.get()) h->DespawnBulletRPC(bulletId);
    } else if (LongGunSkillHandler* h = longGunHandler.get()) {
        h->DespawnBulletRPC(bulletId);
    }
}

}  // namespace kestrel
