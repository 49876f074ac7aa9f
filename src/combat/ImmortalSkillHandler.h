#pragma once
// Poker's immortality: for the record's duration Poker takes no damage.
#include "combat/SelfSkillHandler.h"
#include "data/ImmortalSkillData.h"

namespace kestrel {

class ImmortalSkillHandler : public SelfSkillHandler<ImmortalSkillHandler, ImmortalSkillData> {
public:
    static constexpr const char* kActiveCall = "ActiveImmortalSkillRPC";
    static constexpr const char* kStartCall = "StartImmortalAffectRPC";

    ImmortalSkillHandler() { audioType = AudioType::immortal; }

protected:
    void StartEffect() override;
};

}  // namespace kestrel
