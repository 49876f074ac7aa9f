#pragma once
// Object templates are C++ builders registered by name; content refers to them by that name.
// Templates are code, the same for every World, so the registry is process-wide.
#include "platform/core/ObjectPool.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class TemplateRegistry {
public:
    // Registering a name again replaces its builder (pointers from Find stay valid).
    static const Template& Register(Template tmpl);
    static const Template* Find(std::string_view name);
    static std::vector<std::string> Names();

private:
    static std::map<std::string, Template, std::less<>>& Table();
};

}  // namespace kestrel
