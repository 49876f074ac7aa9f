/*
 * Streams a character's ground position and yaw from its owner and eases the remote copies towards
 * them. The writer sends the position with the displacement since its last write, the reader
 * projects that forward by the message's age, and Update moves the copy to the result.
 * networkPosition is shared by both roles: on the owner it is the last position sent, on a copy
 * the target to reach. That is why a change of owner has to reset it.
 */
#include "character/CharacterTransformMonitor.h"

#include "character/PlayerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/net/NetworkStream.h"
#include "platform/realtime/NetworkView.h"
#include "platform/realtime/RealtimeSystem.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrel {

glm::vec3 CharacterTransformMonitor::GetPosistion(const NetMovermentData& data, float timeLag, float height) {
    // With xPos 10, xLagPos 0.5 and timeLag 0.2, x becomes 10 + 0.5 * 0.2 = 10.1.
    return {data.xPos + data.xLagPos * timeLag, height, data.zPos + data.zLagPos * timeLag};
}

NetworkView* CharacterTransformMonitor::View() const {
    PlayerManager* manager = PlayerMgr();
    return manager ? manager->NetView() : gameObject().GetComponentInParent<NetworkView>();
}

void CharacterTransformMonitor::Awake() {
    networkPosition = transform().position();
    int rate = RealtimeSystem::Of(world()).client().sendRate();
    // The lower bound of 1 keeps a zero rate from dividing by zero. At 10 sends per second the
    // fraction is 1.5 * 0.1 = 0.15.
    serializationRate = remoteInterpolationMultiplayer * (1.0f / static_cast<float>(std::max(rate, 1)));
}

void CharacterTransformMonitor::OnInitiate(PlayerManager& manager) {
    if (isInitiate) return;
    BasePlayerComponent::OnInitiate(manager);
    NetworkView* view = manager.NetView();
    isMine = view && view->isMine();
    // The room tells the client its send rate on joining, which may be after this part woke.
    int rate = RealtimeSystem::Of(world()).client().sendRate();
    serializationRate = remoteInterpolationMultiplayer * (1.0f / static_cast<float>(std::max(rate, 1)));
    networkPosition = manager.GetPosition();
    isInitiate = true;
}

void CharacterTransformMonitor::OnOwnerChanged(PlayerManager& manager) {
    NetworkView* view = manager.NetView();
    isMine = view && view->isMine();
    // Without a received update, rotation is still the identity, and the snap would turn the body
    // to a facing no owner sent. This must run before networkPosition is overwritten below.
    if (isMine && received_) {
        manager.transform().SetPosition(networkPosition);
        manager.TransBody().SetLocalRotation(rotation);
    }
    // The owner's next update measures its displacement from here; a copy waits here.
    networkPosition = manager.GetPosition();
}

void CharacterTransformMonitor::OnSerializeWrite(NetworkStream& stream) {
    PlayerManager* manager = PlayerMgr();
    if (!manager) return;
    glm::vec3 p = manager->GetPosition();
    movermentData.xPos = p.x;
    movermentData.zPos = p.z;
    // Measured against the previous write, so networkPosition may only move to p after both
    // displacements are taken.
    movermentData.xLagPos = p.x - networkPosition.x;
    movermentData.zLagPos = p.z - networkPosition.z;
    movermentData.rotation = manager->TransBody().localEulerAngles().y;
    stream.SendNext(movermentData);
    networkPosition = p;
}

void CharacterTransformMonitor::OnSerializeRead(NetworkStream& stream) {
    PlayerManager* manager = PlayerMgr();
    NetMovermentData data;
    // Reading into a local leaves the last good data and target untouched when there is nothing to
    // receive.
    if (!manager || !stream.ReceiveNext(data)) return;
    movermentData = data;
    received_ = true;
    std::int64_t now = RealtimeSystem::Of(world()).ServerTimestamp();
    // Milliseconds to seconds: a message 150 ms old gives 0.15. The absolute value keeps the lag
    // from going negative when the send stamp is ahead of this clock.
    float lag = static_cast<float>(std::llabs(now - stream.sentServerTime())) / 1000.0f;
    // Height is not streamed, so the copy keeps its own y.
    networkPosition = GetPosistion(data, lag, manager->GetPosition().y);
    rotation = glm::angleAxis(glm::radians(data.rotation), glm::vec3(0, 1, 0));
}

void CharacterTransformMonitor::Update() {
    PlayerManager* manager = PlayerMgr();
    if (isMine || !manager || !View() || manager->IsDead) return;
    if (manager->CanMove()) {
        glm::vec3 current = manager->GetPosition();
        glm::vec3 toTarget = networkPosition - current;
        float distance = glm::length(toTarget);
        // With a fraction of 0.15 and 2 units left, this frame covers 0.3 and the next 0.255. A
        // fraction of 1 or more, as at one send per second, lands on the target at once.
        float step = distance * serializationRate;
        if (distance > 0) {
            glm::vec3 next = step >= distance ? networkPosition : current + toTarget / distance * step;
            manager->transform().SetPosition(next);
        }
    }
    if (!manager->LockRotation()) {
        Transform& body = manager->TransBody();
        // Clamped so that a long frame, over 0.1 s at speed 10, stops at the target facing and
        // does not turn past it.
        float t = std::clamp(world().time().deltaTime * speedRotation, 0.0f, 1.0f);
        body.SetLocalRotation(glm::slerp(body.localRotation(), rotation, t));
    }
}

}  // namespace kestrel
