#pragma once
// A networked object: its view id ties it to the same object on every member of the room.
// Remote calls by method name reach the targets registered here; an observed view streams
// its owner's state to the others. The view is removed from the client when its object
// goes, and with it every target registered through it (targets must live on the same
// object, so they cannot outlive the view).
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/net/RealtimeClient.h"

#include <string>
#include <vector>

namespace kestrel {

class NetworkView : public Component {
public:
    // Gives the object its id; 0 leaves it local only. Targets and streams set before
    // are registered under the new id.
    void SetViewId(int viewId);
    int viewId() const { return viewId_; }
    // The actor that owns the object now: the id's range actor (view id / 1000) unless the
    // view was handed over; 0 for a local-only object.
    int ownerActorNr() const;
    // Owned by this client; a local-only object is always its own.
    bool isMine() const;
    // Hands the view to another member on this client (every member makes the same call):
    // from then on that actor writes its stream and decides for it. Raises OnOwnerChanged
    // when the owner changed. False without an id or a room.
    bool TransferOwnership(int actorNumber);
    // The view's owner changed (the new owner's actor number).
    Event<int> OnOwnerChanged;

    template <class C>
    void AddRpcTarget(C* target) {
        targets_.push_back(RpcTarget::Of(target));
        if (viewId_ != 0 && client_) client_->AddRpcTarget(viewId_, targets_.back());
    }
    void SetObserved(RealtimeClient::StreamWriter writer, RealtimeClient::StreamReader reader);

    // Sends to others or the master (All runs it here too). False when nothing was sent:
    // no id, no client or not in a room; a local-only object with target All runs it here.
    template <class... A>
    bool RPC(const std::string& method, ReceiverGroup target, const A&... args) {
        return RpcValues(method, target, Value::Array{ToValue(args)...});
    }
    bool RpcValues(const std::string& method, ReceiverGroup target, Value::Array args);

    RealtimeClient* client() const { return client_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Unregister();

    RealtimeClient* client_ = nullptr;
    int viewId_ = 0;
    std::vector<RpcTarget> targets_;
    RealtimeClient::StreamWriter writer_;
    RealtimeClient::StreamReader reader_;
};

}  // namespace kestrel
