#pragma once
// One named figure of a private skill's stat table, kept as a number so the hero model
// can add figures up; `integral` says whether it is shown as an integer.
#include "data/StatText.h"

#include <cstdint>
#include <string>

namespace kestrel {

struct SkillFigure {
    std::string name;
    double value = 0.0;
    bool integral = false;

    static SkillFigure Of(std::string name, float value) { return {std::move(name), value, false}; }
    static SkillFigure Of(std::string name, std::int32_t value) { return {std::move(name), static_cast<double>(value), true}; }

    std::string Text() const {
        return integral ? StatText::Default(static_cast<std::int64_t>(value)) : StatText::Default(static_cast<float>(value));
    }
};

}  // namespace kestrel
