/*
 * Stores only the local pose and computes world values on request by walking up the parents, so
 * nothing here needs refreshing when an ancestor moves. World setters convert their argument into
 * the parent's space and write the local value. Pose edits and reparenting call Touch, which
 * stamps this transform alone; descendants learn of it through ChainStamp. SetParent also carries
 * watch counts and scene membership over to the new place.
 */
#include "platform/core/Transform.h"

#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {

constexpr glm::vec3 kRight{1, 0, 0};
constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::vec3 kForward{0, 0, 1};

float Wrap360(float degrees) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative such as -1e-6 plus 360 rounds to exactly 360 in float.
    if (d >= 360.0f) d = 0;
    // Snap values a rounding error away from a whole degree, e.g. 89.99999 -> 90.
    float whole = std::round(d);
    if (std::fabs(d - whole) < 1e-4f) d = whole >= 360.0f ? 0.0f : whole;
    return d;
}

glm::quat FromEuler(glm::vec3 degrees) {
    glm::vec3 r = glm::radians(degrees);
    // The rightmost factor acts first: z, then x, then y.
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}

// Inverse of FromEuler: R = Ry * Rx * Rz.
glm::vec3 ToEuler(glm::quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes matrices by column first.
    auto at = [&](int row, int col) { return m[col][row]; };
    // Entry (1, 2) of Ry * Rx * Rz is -sin(x). Rounding can push it past 1, where asin gives NaN,
    // hence the clamp.
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Beyond about 89.74 degrees of pitch cos(x) nearly vanishes, and with it the entries that
    // tell y from z.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {  // looking straight up or down: put the whole turn into y
        // At x = 90 only y - z can be recovered: angles (90, 30, 10) read back as about (90, 20,
        // 0), the same rotation.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    return {Wrap360(deg.x), Wrap360(deg.y), Wrap360(deg.z)};
}

glm::mat4 LocalMatrix(glm::vec3 p, glm::quat r, glm::vec3 s) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p) * glm::mat4_cast(r);
    return glm::scale(m, s);
}

}  // namespace

// The owner's world_ must already be set, because Touch uses it.
Transform::Transform(GameObject& owner) : gameObject_(&owner) {
    Touch();
}

void Transform::Touch() {
    World& world = *gameObject_->world_;
    stamp_ = ++world.transformEdits_;
    // watchers_ includes watches on descendants, so moving an unwatched ancestor of a watched
    // transform counts too.
    if (watchers_ > 0) world.watchedEdits_ = stamp_;
}

void Transform::Watch(int delta) {
    for (Transform* t = this; t; t = t->parent_) t->watchers_ += delta;
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    return parent_ ? glm::vec3(parent_->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f))
                   : localPosition_;
}

// With an unrotated parent at (10, 0, 0) and scale 2, world (14, 0, 0) is stored as local (2, 0,
// 0).
void Transform::SetPosition(glm::vec3 position) {
    localPosition_ =
        parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(position, 1.0f)) : position;
    Touch();
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(glm::quat rotation) {
    rotation = glm::normalize(rotation);
    // World rotation is parent * local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding from building up.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * rotation) : rotation;
    Touch();
}

glm::vec3 Transform::eulerAngles() const {
    return ToEuler(rotation());
}
void Transform::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(FromEuler(degrees));
}
glm::vec3 Transform::localEulerAngles() const {
    return ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    localRotation_ = FromEuler(degrees);
    Touch();
}

glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::forward() const {
    return rotation() * kForward;
}
glm::vec3 Transform::right() const {
    return rotation() * kRight;
}
glm::vec3 Transform::up() const {
    return rotation() * kUp;
}

void Transform::LookAt(glm::vec3 worldPoint, glm::vec3 worldUp) {
    glm::vec3 dir = worldPoint - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // A zero cross product leaves no sideways axis to build the rotation from. Looking straight up
    // with the default up, for example, uses kForward instead.
    if (glm::length(glm::cross(worldUp, dir)) < 1e-6f) {
        worldUp = std::fabs(dir.z) < 0.9f ? kForward : kRight;  // up is parallel to the view: pick another
    }
    SetRotation(glm::quatLookAtLH(dir, worldUp));
}

glm::vec3 Transform::TransformPoint(glm::vec3 localPoint) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(localPoint, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 worldPoint) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(worldPoint, 1.0f));
}

glm::vec3 Transform::TransformDirection(glm::vec3 localDirection) const {
    return rotation() * localDirection;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // A cycle would make every walk up the parents endless.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Cannot parent \"{0}\" under itself or its own child \"{1}\"", gameObject_->name,
                   parent->gameObject_->name);
        return false;
    }
    if (parent && &parent->gameObject().world() != &gameObject_->world()) {
        Log::Error("Cannot parent \"{0}\" under an object of another world", gameObject_->name);
        return false;
    }
    // Read the world pose now, while parent_ still leads to the old chain.
    glm::vec3 worldPosition = position();
    glm::quat worldRotation = rotation();
    glm::vec3 worldScale = lossyScale();

    if (parent_) std::erase(parent_->children_, this);
    if (watchers_ != 0) {
        // Ancestors count the watches of this whole subtree, so the full number leaves the old
        // chain and joins the new one.
        for (Transform* t = parent_; t; t = t->parent_) t->watchers_ -= watchers_;
        for (Transform* t = parent; t; t = t->parent_) t->watchers_ += watchers_;
    }
    parent_ = parent;
    Touch();
    if (parent_) parent_->children_.push_back(this);

    // These setters convert through parent_, so they must run after it has changed.
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        for (int i = 0; i < 3; ++i) {
            localScale_[i] =
                std::fabs(parentScale[i]) > 1e-12f ? worldScale[i] / parentScale[i] : worldScale[i];
        }
    }
    // Moving to the root leaves the scene as it was.
    if (parent_ && parent_->gameObject_->scene_ != gameObject_->scene_) {
        Scene* scene = parent_->gameObject_->scene_;
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject_->scene_ = scene;
            stack.insert(stack.end(), t->children_.begin(), t->children_.end());
        }
    }
    // Comes last because it may raise OnEnable or OnDisable, whose handlers should see the
    // finished links, pose and scene.
    gameObject_->world().RefreshHierarchy(*gameObject_);
    return true;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < int(children_.size()) ? children_[index] : nullptr;
}

// Takes one path part per turn: "a/b" looks for "a", then for "b" below it. The first sibling with
// a matching name is final, so a second "a" isn't tried if the first has no "b".
Transform* Transform::Find(std::string_view name) const {
    const Transform* current = this;
    while (!name.empty()) {
        std::size_t slash = name.find('/');
        std::string_view part = name.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->gameObject_->name == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        name = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    }
    // An empty name never leaves this transform and counts as not found.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return int(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // The index counts positions with this child already removed: in A, B, C, moving A to 2 gives
    // B, C, A.
    index = std::clamp(index, 0, int(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // The size is one past the last valid index; SetSiblingIndex clamps it.
    SetSiblingIndex(int(parent_ ? parent_->children_.size() : 0));
}

}  // namespace kestrel
