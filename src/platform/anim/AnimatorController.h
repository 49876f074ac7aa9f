#pragma once
// An animation state machine as content: parameters with defaults and layers of states
// and transitions. Read-only once loaded; many Animators may share one.
//   {"name": "Hero", "parameters": [...], "layers": [{"name": "Base", "states": [...],
//    "transitions": [...]}]}
// Loading checks every name a transition or condition refers to, the kinds of parameters
// the conditions use and the numbers, and refuses members it does not know; an error names
// the member ("layers[1].transitions[0].to: ...").
#include "platform/anim/AnimatorLayer.h"
#include "platform/anim/AnimatorParameter.h"
#include "platform/base/Json.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    // Index of the named parameter or layer, or -1.
    int FindParameter(std::string_view parameterName) const;
    int FindLayer(std::string_view layerName) const;

    // Throw json::JsonError naming the member at fault.
    static std::shared_ptr<const AnimatorController> Load(const nlohmann::json& document);
    static std::shared_ptr<const AnimatorController> LoadText(std::string_view text);
    // As LoadText; the error's message starts with the file's path.
    static std::shared_ptr<const AnimatorController> LoadFile(const std::filesystem::path& path);

    // Checks a record read by hand and fills in its lookups (what Load does after reading).
    void Validate();

private:
    std::map<std::string, int, std::less<>> parameterIndex_;
};
KESTREL_RECORD(AnimatorController, name, parameters, layers)

}  // namespace kestrel
