#include "battle/RaiseEventCustom.h"

namespace kestrel {

bool RaiseEventCustom::SendEvent(RealtimeClient& client, std::uint8_t code, const Value& content,
                                 const std::vector<int>& targetActors) {
    RaiseEventOptions options;
    options.receivers = ReceiverGroup::Others;
    options.targetActors = targetActors;
    // An empty list means nobody, not "all others".
    if (targetActors.empty()) return true;
    return client.RaiseEvent(code, content, options, SendOptions{true});
}

}  // namespace kestrel
