/*
 * Registers templates built in code and resolves table rows to registered templates by name.
 * Builders must be registered before Initiate runs, because the lookup happens there and is not
 * repeated.
 */
#include "foundation/TemplateConfigs.h"

#include "foundation/TemplateRegistry.h"
#include "platform/base/Log.h"

namespace kestrel {

void TemplateConfigs::Add(TemplateType type, const Template& tmpl) {
    TemplateRegistry::Register(tmpl);
    itemConfigs.push_back({type, tmpl.name});
}

void TemplateConfigs::Initiate(std::map<TemplateType, const Template*>& dic) const {
    for (const TemplateParam& row : itemConfigs) {
        if (dic.count(row.itemType)) continue;
        const Template* tmpl = TemplateRegistry::Find(row.templateName);
        if (!tmpl) {
            // The type stays free, so a later row with the same type can still fill it.
            Log::Error("Missing template :{0}", row.templateName);
            continue;
        }
        dic.emplace(row.itemType, tmpl);
    }
}

}  // namespace kestrel
