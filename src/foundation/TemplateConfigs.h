#pragma once
// An object-template table (pooled battle objects, hero battle templates, hero models).
#include "foundation/TemplateParam.h"
#include "platform/core/ObjectPool.h"

#include <map>
#include <string>
#include <vector>

namespace kestrel {

class TemplateConfigs {
public:
    std::vector<TemplateParam> itemConfigs;

    const std::vector<TemplateParam>& ItemConfigs() const { return itemConfigs; }

    // Registers `tmpl` and adds a row for it (tables built in code).
    void Add(TemplateType type, const Template& tmpl);

    // Adds each (type, template) row to `dic` unless the type is already there: the
    // first template of a type wins. A row naming no registered builder logs
    // "Missing template :{0}" and is skipped.
    void Initiate(std::map<TemplateType, const Template*>& dic) const;
};

KESTREL_RECORD(TemplateConfigs, itemConfigs)

}  // namespace kestrel
