#pragma once
// Streams the owner's position and facing; moves the remote copies towards them. A copy
// closes a fixed fraction of the remaining distance per frame:
// remoteInterpolationMultiplayer / (stream sends per second).
#include "battle/NetMovermentData.h"
#include "character/BasePlayerComponent.h"
#include "platform/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace kestrel {

class NetworkStream;
class NetworkView;

class CharacterTransformMonitor : public BasePlayerComponent {
public:
    float remoteInterpolationMultiplayer = 1.5f;
    glm::vec3 networkPosition{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float serializationRate = 0;
    float speedRotation = 10;
    NetMovermentData movermentData;
    bool isMine = false;

    void OnInitiate(PlayerManager& manager) override;
    // Taken over: the character starts from the last position its old owner sent and
    // streams from there; handed away: it follows the new owner's stream.
    void OnOwnerChanged(PlayerManager& manager) override;
    // The owner's stream writer and the copies' reader.
    void OnSerializeWrite(NetworkStream& stream);
    void OnSerializeRead(NetworkStream& stream);
    // The position with lag: (x + xLag * timeLag, height, z + zLag * timeLag).
    static glm::vec3 GetPosistion(const NetMovermentData& data, float timeLag, float height);

    void Awake() override;
    void Update() override;

private:
    NetworkView* View() const;
    bool received_ = false;  // a copy has had at least one update from its owner
};

}  // namespace kestrel
