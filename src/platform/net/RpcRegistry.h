#pragma once
// Remote calls by method name: each name maps to typed member invokers that decode the
// arguments from serializer values (exact wire types, exact count) and call the member.
#include "platform/net/Value.h"
#include "platform/net/ValueConvert.h"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace kestrel {

// An object that receives remote calls, with its exact class.
struct RpcTarget {
    std::type_index type = typeid(void);
    void* object = nullptr;
    template <class C>
    static RpcTarget Of(C* object) { return RpcTarget{typeid(C), object}; }
};

class RpcRegistry {
public:
    enum class Result { Invoked, UnknownMethod, WrongArguments };

    template <class C, class... A>
    void Register(const std::string& name, void (C::*method)(A...)) {
        auto invoker = [method](void* object, const Value::Array& args) {
            return Call<C, std::remove_cvref_t<A>...>(static_cast<C*>(object), method, args,
                                                      std::index_sequence_for<A...>{});
        };
        auto& list = methods_[name];
        for (auto& e : list) {
            if (e.type == typeid(C)) {
                e.invoke = invoker;
                return;
            }
        }
        list.push_back(Entry{typeid(C), invoker});
    }

    bool Knows(const std::string& name) const { return methods_.count(name) != 0; }
    // Calls `name` on `target` if its class registered it.
    Result Invoke(const std::string& name, const RpcTarget& target, const Value::Array& args) const;

private:
    template <class C, class... T, class M, std::size_t... I>
    static bool Call(C* object, M method, const Value::Array& args, std::index_sequence<I...>) {
        if (args.size() != sizeof...(T)) return false;
        [[maybe_unused]] std::tuple<T...> values;
        if (!(FromValue(args[I], std::get<I>(values)) && ...)) return false;
        (object->*method)(std::get<I>(values)...);
        return true;
    }

    struct Entry {
        std::type_index type;
        std::function<bool(void*, const Value::Array&)> invoke;
    };
    std::map<std::string, std::vector<Entry>> methods_;
};

}  // namespace kestrel
