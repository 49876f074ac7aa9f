/*
 * Copies bot tuning from another record and checks that its ranges make sense; the copy itself
 * checks nothing, so Validate judges the values held when it is called.
 */
#include "data/HeroesBotConfig.h"

#include "data/HeroContentRules.h"

namespace kestrel {

void HeroesBotConfig::OnInitGS(const GSHeroesBotConfig& gs) {
    MinLevel = gs.MinLevel;
    MaxLevel = gs.MaxLevel;
    MinStateTimes = gs.MinStateTimes;
    MaxStateTimes = gs.MaxStateTimes;
    MinPercentHP = gs.MinPercentHP;
    MaxPercentHP = gs.MaxPercentHP;
}

void HeroesBotConfig::Validate(const std::string& file, const std::string& at) const {
    using R = HeroContentRules;
    // Each lower bound is tested first and its upper bound against it, so a MaxLevel that passes
    // both tests is also at least 1. Equal bounds pass: levels 5 to 5 form a valid range.
    R::Require(MinLevel >= 1, file, at + ".MinLevel", "must be at least 1");
    R::Require(MaxLevel >= MinLevel, file, at + ".MaxLevel", "must not be below MinLevel");
    R::Require(MinStateTimes > 0.0f, file, at + ".MinStateTimes", "must be above 0");
    R::Require(MaxStateTimes >= MinStateTimes, file, at + ".MaxStateTimes", "must not be below MinStateTimes");
    R::Require(MinPercentHP >= 0.0f && MinPercentHP <= 1.0f, file, at + ".MinPercentHP", "must be a fraction 0..1");
    R::Require(MaxPercentHP >= MinPercentHP && MaxPercentHP <= 1.0f, file, at + ".MaxPercentHP",
               "must be a fraction from MinPercentHP to 1");
}

}  // namespace kestrel
