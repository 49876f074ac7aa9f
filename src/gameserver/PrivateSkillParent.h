#pragma once
// The private-skill figures of the server configuration, one member per hero; an absent one
// keeps its local figures.
#include "data/BullSkillData.h"
#include "data/CoCoSkillData.h"
#include "data/DashSkillData.h"
#include "data/HealSkillData.h"
#include "data/ImmortalSkillData.h"
#include "data/SmashLongSkillData.h"
#include "data/SmashSkillData.h"
#include "data/SpraySkillData.h"
#include "platform/base/Json.h"

#include <optional>

namespace kestrel {

struct PrivateSkillParent {
    std::optional<DashSkillData> tom;
    std::optional<SpraySkillData> jenny;
    std::optional<SmashSkillData> guzo;
    std::optional<SmashLongSkillData> jubas;
    std::optional<CoCoSkillData> copo;
    std::optional<BullSkillData> chaipa;
    std::optional<ImmortalSkillData> poker;
    std::optional<HealSkillData> chihiron;
};
KESTREL_RECORD(PrivateSkillParent, tom, jenny, guzo, jubas, copo, chaipa, poker, chihiron)

}  // namespace kestrel
