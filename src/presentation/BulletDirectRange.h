#pragma once
// The aim indicator: a flat canvas on the ground around the local hero showing the range
// circle and, by the piece in use, the aim strip (guns), the target disc (bomb) or the cone
// (shotgun). Its local (x, y) is the ground's (x, z); lengths are world units.
#include "foundation/UIRangeType.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <functional>

namespace kestrel {

class Image;
class PlayerManager;
class RectTransform;

class BulletDirectRange : public Component {
public:
    static constexpr float DIRECT_RANGE_SIZE_X = 4;
    static constexpr float AHEAD_OF_DIRECT = 0.793f;
    static constexpr float kLineWidth = 0.05f;
    static constexpr float kRayHeightDirect = 0.5f;
    static constexpr float kRayHeightPoint = 1.2f;

    Ref<RectTransform> rectrOutline;
    Ref<RectTransform> rectrDirectRange;
    Ref<RectTransform> recttrPointRange;
    Ref<RectTransform> spreadRangeParent;
    Ref<RectTransform> recttrLine1;
    Ref<RectTransform> recttrLine2;
    Ref<Image> spreadImage;
    float range = 5;
    float radius = 0;
    std::function<void(glm::vec2)> OnFollowDirect;
    Ref<PlayerManager> playerMgr;
    Ref<RectTransform> currRecttRangeUsing;
    UIRangeType currRangeType = UIRangeType::none;

    // Builds the indicator's canvas and pieces as a child of the character (not yet initiated).
    static BulletDirectRange& Create(GameObject& parent);

    void Initiate(PlayerManager& player);
    void ActiveRange(UIRangeType type, float range, float spreadAngle, float radius);
    void DeactiveRange();
    void FollowDirect(glm::vec2 direction);
    glm::vec3 GetPointPosition() const;
    // No piece catches pointers.
    void RunByTool();

    void Start() override;

private:
    void MoveDirectRange(glm::vec2 d);
    void MoveAreaRange(glm::vec2 d);
    void MoveSpreadRange(glm::vec2 d);
    void HideAll();
};

}  // namespace kestrel
