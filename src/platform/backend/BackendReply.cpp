/*
 * Reads typed values out of a backend answer. The getters share one member lookup, which gives a
 * null pointer for a missing name or a non-object, and each checks the JSON type before
 * converting. A failed call is built here too, in the same shape as a server error, so callers
 * handle both alike.
 */
#include "platform/backend/BackendReply.h"

namespace kestrel {

namespace {
// A static value, so that ScriptData can return a reference even when the body has no such member.
const nlohmann::json& NullJson() {
    static const nlohmann::json null;
    return null;
}

// The pointer leads into `object` itself, so it is good only while the reply lives and is not
// changed.
const nlohmann::json* Member(const nlohmann::json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}
}  // namespace

const nlohmann::json& BackendReply::ScriptData() const {
    const nlohmann::json* data = Member(body, "scriptData");
    return data ? *data : NullJson();
}

// The value stays JSON text: a string member abc comes back with its quotes, as "abc".
std::string BackendReply::GetScriptDataJSON(std::string_view member) const {
    const nlohmann::json* value = Member(ScriptData(), member);
    if (!value || value->is_null()) return {};
    return value->dump();
}

// No rounding takes place: 3 is accepted, while 3.0 is stored as a float and gives nothing.
std::optional<std::int64_t> BackendReply::GetScriptDataInt(std::string_view member) const {
    const nlohmann::json* value = Member(ScriptData(), member);
    if (!value || !value->is_number_integer()) return std::nullopt;
    return value->get<std::int64_t>();
}

std::optional<std::string> BackendReply::GetString(std::string_view member) const {
    const nlohmann::json* value = Member(body, member);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> BackendReply::GetBool(std::string_view member) const {
    const nlohmann::json* value = Member(body, member);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::optional<std::int64_t> BackendReply::GetErrorInt(std::string_view member) const {
    const nlohmann::json* value = Member(errors, member);
    if (!value || !value->is_number_integer()) return std::nullopt;
    return value->get<std::int64_t>();
}

BackendReply BackendReply::Failure(std::string code, std::string message, int httpStatus) {
    BackendReply reply;
    reply.httpStatus = httpStatus;
    // Pairs that each start with a string make nlohmann build an object, not an array; being
    // non-null, it turns HasErrors() true.
    reply.errors = {{"code", std::move(code)}, {"message", std::move(message)}};
    return reply;
}

}  // namespace kestrel
