/*
 * Ties an object to a view id on the realtime client. Targets and stream callbacks are kept here
 * as well as on the client, so SetViewId can register them again under a new id. With id 0 or no
 * client the object is local: it counts as its own and runs its own calls.
 */
#include "platform/realtime/NetworkView.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/realtime/RealtimeSystem.h"

namespace kestrel {

void NetworkView::Awake() {
    if (auto* system = world().GetSystem<RealtimeSystem>()) client_ = &system->client();
}

void NetworkView::SetViewId(int viewId) {
    if (viewId == viewId_) return;
    // Unregister reads viewId_, so the old view must go before the new id is stored.
    Unregister();
    viewId_ = viewId;
    if (viewId_ == 0 || !client_) return;
    if (client_->HasView(viewId_)) {
        Log::Error("View id {0} is already in use, {1} stays local", viewId_, gameObject().name);
        // The old view is already gone by now, so a clash leaves the object with no id.
        viewId_ = 0;
        return;
    }
    for (const RpcTarget& t : targets_) client_->AddRpcTarget(viewId_, t);
    if (writer_ || reader_) client_->SetObserved(viewId_, writer_, reader_);
}

int NetworkView::ownerActorNr() const {
    if (viewId_ == 0) return 0;
    return client_ ? client_->OwnerOfView(viewId_) : RealtimeClient::OwnerOf(viewId_);
}

bool NetworkView::TransferOwnership(int actorNumber) {
    if (viewId_ == 0 || !client_ || !client_->InRoom() || actorNumber <= 0) return false;
    // Naming the present owner succeeds without raising the event.
    if (client_->OwnerOfView(viewId_) == actorNumber) return true;
    client_->SetViewOwner(viewId_, actorNumber);
    OnOwnerChanged.Invoke(actorNumber);
    return true;
}

bool NetworkView::isMine() const {
    if (viewId_ == 0 || !client_ || !client_->InRoom()) return true;
    return client_->IsMine(viewId_);
}

void NetworkView::SetObserved(RealtimeClient::StreamWriter writer, RealtimeClient::StreamReader reader) {
    writer_ = std::move(writer);
    reader_ = std::move(reader);
    if (viewId_ != 0 && client_) client_->SetObserved(viewId_, writer_, reader_);
}

bool NetworkView::RpcValues(const std::string& method, ReceiverGroup target, Value::Array args) {
    if (viewId_ != 0 && client_ && client_->InRoom()) return client_->RpcValues(viewId_, method, target, std::move(args));
    if (target != ReceiverGroup::All || !client_) return false;
    // A local-only object still runs its own calls, through the same registry.
    bool any = false;
    for (const RpcTarget& t : targets_) {
        // args is passed without a move because each target needs it; one successful call is
        // enough for true.
        if (client_->rpcs().Invoke(method, t, args) == RpcRegistry::Result::Invoked) any = true;
    }
    return any;
}

void NetworkView::Unregister() {
    if (viewId_ != 0 && client_ && client_->HasView(viewId_)) client_->RemoveView(viewId_);
}

void NetworkView::OnDestroy() {
    // Must run while viewId_ is still set, or the client would keep the view.
    Unregister();
    viewId_ = 0;
    targets_.clear();
}

}  // namespace kestrel
