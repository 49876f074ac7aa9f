/*
 * Finds a remote call by name, then by the target's exact class, because each stored invoker casts
 * the untyped object pointer back to the class it was registered for.
 */
#include "platform/net/RpcRegistry.h"

namespace kestrel {

RpcRegistry::Result RpcRegistry::Invoke(const std::string& name, const RpcTarget& target,
                                        const Value::Array& args) const {
    auto it = methods_.find(name);
    if (it == methods_.end() || !target.object) return Result::UnknownMethod;
    for (const auto& e : it->second) {
        if (e.type == target.type) return e.invoke(target.object, args) ? Result::Invoked : Result::WrongArguments;
    }
    return Result::UnknownMethod;
}

}  // namespace kestrel
