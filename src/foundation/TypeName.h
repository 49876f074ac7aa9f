#pragma once
// A readable name of a C++ type for messages: the class name without its namespaces.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace kestrel {

inline std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    // Drop the namespaces of the outermost name only ("kestrel::Foo<kestrel::Bar>" -> "Foo<kestrel::Bar>").
    std::size_t cut = std::string::npos;
    int depth = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':')
            cut = i + 1;
    }
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Worked out once per type: lookups by name run every frame.
template <class T>
const std::string& TypeName() {
    static const std::string name = ReadableTypeName(typeid(T));
    return name;
}

}  // namespace kestrel
