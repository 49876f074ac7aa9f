/*
 * Keeps the process-wide table of templates in a function-local static, built on first use, so
 * registration works even during static initialization.
 */
#include "foundation/TemplateRegistry.h"

namespace kestrel {

std::map<std::string, Template, std::less<>>& TemplateRegistry::Table() {
    static std::map<std::string, Template, std::less<>> table;
    return table;
}

const Template& TemplateRegistry::Register(Template tmpl) {
    auto& table = Table();
    // Copied first, because tmpl is moved from below while the key is still needed.
    std::string name = tmpl.name;
    auto it = table.find(name);
    if (it != table.end()) {
        // Assigning into the existing node keeps its address, so pointers handed out earlier now
        // see the new builder.
        it->second = std::move(tmpl);
        return it->second;
    }
    return table.emplace(std::move(name), std::move(tmpl)).first->second;
}

const Template* TemplateRegistry::Find(std::string_view name) {
    auto& table = Table();
    // std::less<> lets the string_view be compared directly, without building a std::string.
    auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

std::vector<std::string> TemplateRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, tmpl] : Table()) names.push_back(name);
    return names;
}

}  // namespace kestrel
