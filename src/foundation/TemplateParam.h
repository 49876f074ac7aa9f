#pragma once
// One row of an object-template table: which template a TemplateType stands for.
// In content: {"itemType": "ball_of_bomb", "template": "BallOfBomb"} (the registered builder's name).
#include "foundation/TemplateType.h"
#include "platform/base/Json.h"

#include <string>

namespace kestrel {

struct TemplateParam {
    TemplateType itemType = TemplateType::none;
    std::string templateName;
};

inline void to_json(nlohmann::json& j, const TemplateParam& p) {
    j = nlohmann::json{{"itemType", p.itemType}, {"template", p.templateName}};
}
inline void from_json(const nlohmann::json& j, TemplateParam& p) {
    json::ExpectObject(j);
    json::ReadMember(j, "itemType", p.itemType);
    json::ReadMember(j, "template", p.templateName);
}

}  // namespace kestrel
