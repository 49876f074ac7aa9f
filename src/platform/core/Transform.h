#pragma once
// Position, rotation and scale of a GameObject in a parent/child hierarchy.
// Axes: x right, y up, z forward; the ground is the (x, z) plane. Euler angles are in
// degrees, applied z, then x, then y (yaw last), so SetEulerAngles({0, yaw, 0}) turns
// the forward axis from +z towards +x.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

namespace kestrel {

class GameObject;

class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *gameObject_; }

    // Edit stamps let a cache of poses (the physics shapes) tell cheaply that nothing has moved
    // since it looked. Every change of a transform's local pose or parent takes the next number
    // of its World's edit count (World::transformEdits); a new transform takes one too.
    std::uint64_t editStamp() const { return stamp_; }
    // Such a cache watches the transforms whose world pose it keeps: Watch(+1) on one of them
    // counts it on the whole chain up to the root (reparenting carries the count along), and
    // World::watchedEdits tells the stamp of the latest edit of any watched transform. Each
    // Watch(+1) needs its Watch(-1).
    void Watch(int delta);
    // The newest stamp from here up to the root: it changes whenever this transform's world
    // pose may have (itself or an ancestor edited, or reparented).
    std::uint64_t ChainStamp() const {
        std::uint64_t stamp = stamp_;
        for (const Transform* t = parent_; t; t = t->parent_) stamp = t->stamp_ > stamp ? t->stamp_ : stamp;
        return stamp;
    }

    glm::vec3 position() const;
    void SetPosition(glm::vec3 position);
    glm::vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 position) {
        localPosition_ = position;
        Touch();
    }

    glm::quat rotation() const;
    void SetRotation(glm::quat rotation);
    glm::quat localRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat rotation) {
        localRotation_ = glm::normalize(rotation);
        Touch();
    }

    glm::vec3 eulerAngles() const;  // degrees, each in [0, 360)
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 scale) {
        localScale_ = scale;
        Touch();
    }
    glm::vec3 lossyScale() const;  // world scale, ignoring shear

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    void Translate(glm::vec3 worldDelta) { SetPosition(position() + worldDelta); }
    // Turns the forward axis towards a world point; nothing when the point is here.
    void LookAt(glm::vec3 worldPoint, glm::vec3 worldUp = {0, 1, 0});

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 localPoint) const;
    glm::vec3 InverseTransformPoint(glm::vec3 worldPoint) const;
    glm::vec3 TransformDirection(glm::vec3 localDirection) const;  // rotation only

    Transform* parent() const { return parent_; }
    // Moves this object (and its children) under `parent`, or to the root when null.
    // The child joins the parent's scene. Parenting to itself or a descendant is refused
    // (logged, returns false). May raise OnEnable/OnDisable when activeInHierarchy changes.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const;
    // Direct child by name, or a path "a/b/c" through children.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

private:
    friend class GameObject;
    friend class World;
    explicit Transform(GameObject& owner);

    GameObject* gameObject_;
    void Touch();
    std::uint64_t stamp_ = 0;
    int watchers_ = 0;  // watches on this transform and its descendants

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace kestrel
