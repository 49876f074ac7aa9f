/*
 * Turns a JSON document into an animator controller that can be run without further checks on its
 * names. Load first reads the records, then looks through the raw document for unknown members,
 * and last lets Validate check values and replace names with indices. The first problem throws a
 * JsonError carrying the path of the offending member, so no half-checked controller is returned.
 * The result is const and shared, so several animators can use one.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

namespace kestrel {

namespace {

using json::JsonError;

// Builds the paths used in errors, one level at a time: At("layers", 1) gives "layers[1]", and
// At("layers[1].states", 0) gives "layers[1].states[0]".
std::string At(const std::string& outer, std::size_t index) { return outer + "[" + std::to_string(index) + "]"; }

[[noreturn]] void Fail(const std::string& path, const std::string& detail) { throw JsonError(path, detail); }

void CheckFinite(const std::string& path, float value) {
    if (!std::isfinite(value)) Fail(path, "must be a finite number");
}

// Resolves the type text to a kind and stores the default in the field for that kind. A null
// default means 0 or false; a default of the wrong JSON type is an error rather than being
// converted.
void ValidateParameter(AnimatorParameter& p, const std::string& path) {
    if (p.name.empty()) Fail(path + ".name", "must not be empty");
    const nlohmann::json& d = p.defaultValue;
    if (p.type == "float") {
        p.kind = AnimatorParameterType::Float;
        if (!d.is_null() && !d.is_number()) Fail(path + ".defaultValue", std::string("a float parameter needs a number, not ") + d.type_name());
        p.defaultFloat = d.is_null() ? 0.0f : d.get<float>();
        // Checked after the conversion to float, since a valid JSON number such as 1e39 is too
        // large for a float and becomes infinite.
        CheckFinite(path + ".defaultValue", p.defaultFloat);
    } else if (p.type == "bool" || p.type == "trigger") {
        p.kind = p.type == "bool" ? AnimatorParameterType::Bool : AnimatorParameterType::Trigger;
        if (!d.is_null() && !d.is_boolean()) Fail(path + ".defaultValue", "a " + p.type + " parameter needs a boolean, not " + d.type_name());
        p.defaultBool = d.is_null() ? false : d.get<bool>();
    } else {
        Fail(path + ".type", "unknown parameter type \"" + p.type + "\" (float, bool or trigger)");
    }
}

// Needs the controller's parameters already validated, as it looks them up by name and relies on
// their kinds.
void ValidateCondition(AnimatorCondition& c, const AnimatorController& controller, const std::string& path) {
    c.parameterIndex = controller.FindParameter(c.parameter);
    if (c.parameterIndex < 0) Fail(path + ".parameter", "no parameter named \"" + c.parameter + "\"");
    const AnimatorParameter& p = controller.parameters[c.parameterIndex];
    if (c.mode == "if") {
        c.modeKind = AnimatorConditionMode::If;
    } else if (c.mode == "ifNot") {
        c.modeKind = AnimatorConditionMode::IfNot;
    } else if (c.mode == "greater") {
        c.modeKind = AnimatorConditionMode::Greater;
    } else if (c.mode == "less") {
        c.modeKind = AnimatorConditionMode::Less;
    } else {
        Fail(path + ".mode", "unknown condition mode \"" + c.mode + "\" (if, ifNot, greater or less)");
    }
    bool numeric = c.modeKind == AnimatorConditionMode::Greater || c.modeKind == AnimatorConditionMode::Less;
    // Float parameters take only "greater" and "less", bools only "if" and "ifNot", and triggers
    // only "if". So "ifNot" on a trigger is refused, as is "if" on a float.
    bool fits = p.kind == AnimatorParameterType::Float ? numeric
                : p.kind == AnimatorParameterType::Bool ? !numeric
                                                        : c.modeKind == AnimatorConditionMode::If;
    if (!fits) Fail(path + ".mode", "mode \"" + c.mode + "\" does not apply to the " + p.type + " parameter \"" + p.name + "\"");
    CheckFinite(path + ".threshold", c.threshold);
}

// States come first because the default state and the transitions refer to them by name. The index
// tables are cleared before they are filled, so validating a layer again does not add its entries
// twice.
void ValidateLayer(AnimatorLayer& layer, const AnimatorController& controller, const std::string& path) {
    if (layer.name.empty()) Fail(path + ".name", "must not be empty");
    if (layer.states.empty()) Fail(path + ".states", "a layer needs at least one state");
    layer.stateIndex.clear();
    for (std::size_t i = 0; i < layer.states.size(); ++i) {
        AnimatorState& s = layer.states[i];
        std::string sp = At(path + ".states", i);
        if (s.name.empty()) Fail(sp + ".name", "must not be empty");
        if (!layer.stateIndex.emplace(s.name, int(i)).second) Fail(sp + ".name", "a second state named \"" + s.name + "\"");
        // The animator divides speed by length to get its rate, so a length of 0 must not get
        // through. A speed of 0 is allowed and simply holds the state's time still.
        if (!(std::isfinite(s.length) && s.length > 0)) Fail(sp + ".length", "must be a number above 0");
        if (!(std::isfinite(s.speed) && s.speed >= 0)) Fail(sp + ".speed", "must be a number of at least 0");
    }
    // Without a named default the layer starts in its first state.
    layer.defaultIndex = 0;
    if (!layer.defaultState.empty()) {
        layer.defaultIndex = layer.FindState(layer.defaultState);
        if (layer.defaultIndex < 0) Fail(path + ".defaultState", "no state named \"" + layer.defaultState + "\" in layer \"" + layer.name + "\"");
    }
    layer.anyStateTransitions.clear();
    // One list for each state, empty ones included, because the animator indexes this by the
    // current state without checking. Indices are added in document order, which decides which
    // transition wins. With 0: A to B, 1: any to C and 2: A to C, the any-state list is {1} and
    // A's list is {0, 2}.
    layer.transitionsFromState.assign(layer.states.size(), {});
    for (std::size_t i = 0; i < layer.transitions.size(); ++i) {
        AnimatorTransition& t = layer.transitions[i];
        std::string tp = At(path + ".transitions", i);
        if (t.anyState) {
            if (!t.from.empty()) Fail(tp + ".from", "an any-state transition has no source state");
            // The animator recognises an any-state transition by this -1.
            t.fromIndex = -1;
            layer.anyStateTransitions.push_back(int(i));
        } else {
            if (t.from.empty()) Fail(tp + ".from", "needs a source state (or anyState: true)");
            t.fromIndex = layer.FindState(t.from);
            if (t.fromIndex < 0) Fail(tp + ".from", "no state named \"" + t.from + "\" in layer \"" + layer.name + "\"");
            layer.transitionsFromState[t.fromIndex].push_back(int(i));
        }
        t.toIndex = layer.FindState(t.to);
        if (t.toIndex < 0) Fail(tp + ".to", "no state named \"" + t.to + "\" in layer \"" + layer.name + "\"");
        // The exit time is optional and checked only when given. It may exceed 1, which in a
        // looping state means waiting for more than one pass.
        if (t.exitTime && !(std::isfinite(*t.exitTime) && *t.exitTime >= 0)) Fail(tp + ".exitTime", "must be a number of at least 0");
        if (!(std::isfinite(t.duration) && t.duration >= 0)) Fail(tp + ".duration", "must be a number of at least 0");
        // Such a transition would fire on every update.
        if (t.conditions.empty() && !t.exitTime) Fail(tp, "a transition needs a condition or an exit time");
        for (std::size_t c = 0; c < t.conditions.size(); ++c) {
            ValidateCondition(t.conditions[c], controller, At(tp + ".conditions", c));
        }
    }
}

// A misspelt member would otherwise fall back to its default without a word.
void CheckMembers(const nlohmann::json& j, std::initializer_list<const char*> known, const std::string& path) {
    if (!j.is_object()) return;  // the record reader reports the wrong type
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool found = false;
        for (const char* k : known) found = found || it.key() == k;
        // At the top level the path is empty, so the member's name stands alone without a leading
        // dot.
        if (!found) Fail(path.empty() ? it.key() : path + "." + it.key(), "unknown member");
    }
}

// Calls fn with each element of an array member and that element's path. A member that is absent
// or not an array is passed over, since only the names of members are being checked here.
template <class Fn>
void ForEach(const nlohmann::json& j, const char* member, const std::string& path, Fn fn) {
    if (!j.is_object()) return;
    auto it = j.find(member);
    if (it == j.end() || !it->is_array()) return;
    std::string p = path.empty() ? member : path + "." + member;
    for (std::size_t i = 0; i < it->size(); ++i) fn((*it)[i], At(p, i));
}

// These lists must keep step with the records: a member added to a record but not here would make
// every document that uses it fail to load.
void CheckDocument(const nlohmann::json& doc) {
    CheckMembers(doc, {"name", "parameters", "layers"}, "");
    ForEach(doc, "parameters", "", [](const nlohmann::json& p, const std::string& path) {
        CheckMembers(p, {"name", "type", "defaultValue"}, path);
    });
    ForEach(doc, "layers", "", [](const nlohmann::json& layer, const std::string& path) {
        CheckMembers(layer, {"name", "defaultState", "states", "transitions"}, path);
        ForEach(layer, "states", path, [](const nlohmann::json& s, const std::string& sp) {
            CheckMembers(s, {"name", "length", "loop", "speed"}, sp);
        });
        ForEach(layer, "transitions", path, [](const nlohmann::json& t, const std::string& tp) {
            CheckMembers(t, {"from", "anyState", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, tp);
            ForEach(t, "conditions", tp, [](const nlohmann::json& c, const std::string& cp) {
                CheckMembers(c, {"parameter", "mode", "threshold"}, cp);
            });
        });
    });
}

}  // namespace

// Answers from the index that Validate fills, so before validation, or after renaming a parameter,
// it does not reflect the list.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    auto it = parameterIndex_.find(parameterName);
    return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindLayer(std::string_view layerName) const {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == layerName) return int(i);
    }
    return -1;
}

// Parameters are finished before any layer, because the conditions inside layers are resolved
// against them. If it throws, the controller is left partly resolved and should be dropped, as
// happens in Load.
void AnimatorController::Validate() {
    parameterIndex_.clear();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        std::string path = At("parameters", i);
        ValidateParameter(parameters[i], path);
        if (!parameterIndex_.emplace(parameters[i].name, int(i)).second) {
            Fail(path + ".name", "a second parameter named \"" + parameters[i].name + "\"");
        }
    }
    if (layers.empty()) Fail("layers", "a controller needs at least one layer");
    for (std::size_t i = 0; i < layers.size(); ++i) {
        std::string path = At("layers", i);
        // Only earlier layers are compared, so of two with the same name the later one is
        // reported.
        for (std::size_t j = 0; j < i; ++j) {
            if (layers[j].name == layers[i].name) Fail(path + ".name", "a second layer named \"" + layers[i].name + "\"");
        }
        ValidateLayer(layers[i], *this, path);
    }
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const nlohmann::json& document) {
    // Reading comes first so that wrong types are reported before the member check, which passes
    // over them. The member check then needs the raw document, because the records have no place
    // for unknown names.
    auto controller = std::make_shared<AnimatorController>(json::FromJson<AnimatorController>(document));
    CheckDocument(document);
    controller->Validate();
    return controller;
}

std::shared_ptr<const AnimatorController> AnimatorController::LoadText(std::string_view text) {
    return Load(json::Parse(text));
}

std::shared_ptr<const AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& path) {
    // Opened as binary so that the text reaches the parser byte for byte on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return LoadText(text.str());
    } catch (const JsonError& e) {
        // Puts the file's path in front of the message. Callers of LoadFile thus get a
        // std::runtime_error for bad content as well as for an unreadable file, while Load and
        // LoadText let the JsonError through.
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

}  // namespace kestrel
