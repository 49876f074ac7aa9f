#pragma once
// One hero's weapon figures in the server configuration; an absent weapon keeps its local figures.
#include "data/BombSkillData.h"
#include "data/LongGunSkillData.h"
#include "data/ShortGunSkillData.h"
#include "platform/base/Json.h"

#include <cstdint>
#include <optional>

namespace kestrel {

struct CommonSkillParent {
    std::int32_t index = 0;  // not used by the client
    std::optional<BombSkillData> bomb;
    std::optional<LongGunSkillData> longGun;
    std::optional<ShortGunSkillData> shortGun;
};
KESTREL_RECORD(CommonSkillParent, index, bomb, longGun, shortGun)

}  // namespace kestrel
