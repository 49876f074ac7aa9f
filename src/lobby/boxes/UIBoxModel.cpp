/*
 * Builds the reward chest from simple meshes and animates it in code, from one clock that Update
 * moves on. Landing, shaking and breaking are events: OnAnimationEvent records each name, sets the
 * matching flag and passes the name on, while Pose works out the whole look from the clock, the
 * flags and the saved event times. The time of a landing or break is stored before its event is
 * raised, and the pose comes last, so a frame that changes state already shows it.
 */
#include "lobby/boxes/UIBoxModel.h"

#include "foundation/EnumNames.h"
#include "lobby/boxes/UIBoxMesh.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/visual/BoxRenderer.h"
#include "platform/visual/DiscRenderer.h"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel {

namespace {

// Pose also spreads the pieces with these counts, so the same numbers must size the loops that
// create them.
constexpr int kDust = 8;
constexpr int kSparks = 14;
constexpr float kDustSeconds = 0.6f;
constexpr float kSparkSeconds = 0.9f;
// Shared by both meshes and by Pose, which rests the lid at this height.
constexpr glm::vec3 kBody{1.4f, 0.8f, 1.0f};

GameObject& Child(GameObject& parent, const std::string& name) {
    GameObject& child = parent.world().CreateObject(name);
    child.transform().SetParent(&parent.transform(), false);
    return child;
}

// Point i of n around a circle (the same layout every time: no randomness in a look).
glm::vec3 Around(int i, int n, float radius, float y) {
    // The half step shifts the ring off the x axis: with n = 8 the first point is at 22.5 degrees,
    // the next at 67.5.
    const float a = 2.0f * std::numbers::pi_v<float> * (float(i) + 0.5f) / float(n);
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

void Build(GameObject& root, BoxType type) {
    const UIBoxModel::Look look = UIBoxModel::LookOf(type);
    GameObject& body = Child(root, "Body");
    UIBoxMesh& bodyMesh = body.AddComponent<UIBoxMesh>();
    bodyMesh.size = kBody;
    bodyMesh.SetColor(look.wood);
    bodyMesh.trim = look.trim;
    // A child of the body, so it falls, squashes and shakes with it; dust and sparks hang from the
    // root and don't.
    GameObject& lid = Child(body, "Lid");
    lid.transform().SetLocalPosition({0, kBody.y, 0});
    UIBoxMesh& lidMesh = lid.AddComponent<UIBoxMesh>();
    lidMesh.piece = UIBoxMesh::Piece::Lid;
    lidMesh.size = kBody;
    lidMesh.SetColor(look.wood);
    lidMesh.trim = look.trim;
    lidMesh.sortingOrder = 2;  // over the body, whose top it covers

    GameObject& dust = Child(root, "DropParticles");
    for (int i = 0; i < kDust; ++i) {
        DiscRenderer& puff = Child(dust, "Dust").AddComponent<DiscRenderer>();
        puff.radius = 0.16f;
        puff.detail = Renderer::Detail::Effect;
        puff.SetColor(Color{0.85f, 0.8f, 0.7f, 0.8f});
        puff.transform().SetLocalPosition(Around(i, kDust, 0.9f, 0.05f));
    }
    GameObject& sparks = Child(root, "OpenParticles");
    for (int i = 0; i < kSparks; ++i) {
        BoxRenderer& spark = Child(sparks, "Spark").AddComponent<BoxRenderer>();
        spark.size = glm::vec3(0.12f);
        spark.detail = Renderer::Detail::Effect;
        spark.SetColor(i % 2 ? Color{1, 0.9f, 0.4f, 1} : look.trim);
    }

    UIBoxModel& model = root.AddComponent<UIBoxModel>();
    model.boxType = type;
    model.objBody = body.ref();
    model.objLid = lid.ref();
    model.objDropParticles = dust.ref();
    model.objOpenParticles = sparks.ref();
}

}  // namespace

UIBoxModel::Look UIBoxModel::LookOf(BoxType type) {
    switch (type) {
        case BoxType::Wood:
            return {{0.58f, 0.36f, 0.18f, 1}, {0.32f, 0.22f, 0.14f, 1}};
        case BoxType::Bronze:
            return {{0.74f, 0.44f, 0.22f, 1}, {0.48f, 0.27f, 0.12f, 1}};
        case BoxType::Silver:
            return {{0.74f, 0.77f, 0.82f, 1}, {0.38f, 0.44f, 0.56f, 1}};
        case BoxType::Gold:
            return {{0.96f, 0.76f, 0.22f, 1}, {0.62f, 0.4f, 0.08f, 1}};
        case BoxType::Epic:
            return {{0.56f, 0.3f, 0.82f, 1}, {0.96f, 0.8f, 0.3f, 1}};
        case BoxType::Legendary:
            return {{0.86f, 0.22f, 0.16f, 1}, {1.0f, 0.86f, 0.32f, 1}};
    }
    // Reached only by a value outside the cases above, which gets a plain grey box.
    return {{0.6f, 0.6f, 0.6f, 1}, {0.3f, 0.3f, 0.3f, 1}};
}

// The kind is captured by value, so the builder can run long after this call returns.
Template UIBoxModel::ModelTemplate(BoxType type) {
    return Template{"BoxModel_" + std::string(ToString(type)),
                    [type](GameObject& root) { Build(root, type); }};
}

// Switching off lasts only until the next matching event: landing turns the dust on again, the
// break the sparks.
void UIBoxModel::SetParticles(bool on) {
    showParticles = openParticles = on;
    if (GameObject* dust = objDropParticles.get()) dust->SetActive(on);
    if (GameObject* sparks = objOpenParticles.get()) sparks->SetActive(on);
}

// Only the body moves in the fall, the root stays put, so its local y is the height.
float UIBoxModel::DropHeight() const {
    const GameObject* body = objBody.get();
    return body ? body->transform().localPosition().y : 0.0f;
}

void UIBoxModel::Start() {
    Pose();
}

void UIBoxModel::Update() {
    clock_ += world().time().deltaTime;
    if (!IsDrop && clock_ >= kDropSeconds) {
        landedAt_ = clock_;
        OnAnimationEvent("open_box_drop");
    }
    if (IsDrop && opening_ && !IsBreak) {
        // Counts from the later of tap and landing: a tap at 0.2 s on a box landing at 0.5 s
        // starts the shake at 0.5 s.
        const float since = clock_ - std::max(openedAt_, landedAt_);
        // The list's size makes this fire once: the drop is entry one, the shake entry two.
        if (since >= 0 && events.size() < 2) OnAnimationEvent("open_box_shake");
        if (since >= kShakeSeconds) {
            brokeAt_ = clock_;
            OnAnimationEvent("open_box_break");
        }
    }
    Pose();
}

void UIBoxModel::Pose() {
    Transform* body = objBody ? &objBody->transform() : nullptr;
    Transform* lid = objLid ? &objLid->transform() : nullptr;
    if (!body) return;
    if (!IsDrop) {
        // Falling, faster and faster, onto the stage.
        const float t = std::clamp(clock_ / kDropSeconds, 0.0f, 1.0f);
        // Height falls with the square of time: halfway through, the box is still at three
        // quarters of its height.
        body->SetLocalPosition({0, kDropHeight * (1.0f - t * t), 0});
        body->SetLocalEulerAngles({0, 0, 0});
        body->SetLocalScale(glm::vec3(1));
        return;
    }
    const float sinceLanding = clock_ - landedAt_;
    // A squash on landing that springs back.
    const float squash =
        sinceLanding < 0.25f ? 0.12f * std::sin(sinceLanding / 0.25f * std::numbers::pi_v<float>) : 0;
    body->SetLocalPosition({0, 0, 0});
    // The squash peaks at 0.125 s, with height 0.88 and width about 1.07, and is back to zero at
    // 0.25 s, so there is no jump.
    body->SetLocalScale({1 + squash * 0.6f, 1 - squash, 1 + squash * 0.6f});
    float turn = 0, roll = 0;
    if (opening_ && !IsBreak) {
        const float since = std::max(0.0f, clock_ - std::max(openedAt_, landedAt_));
        // The shake swells from nothing: halfway through, the limits are 6 degrees of roll and 4
        // of turn.
        const float grow = std::min(1.0f, since / kShakeSeconds);
        roll = std::sin(since * 45.0f) * 12.0f * grow;
        turn = std::sin(since * 31.0f) * 8.0f * grow;
    }
    body->SetLocalEulerAngles({0, turn, roll});
    if (lid) {
        if (IsBreak) {
            // The lid flies up and back, turning over.
            const float t = clock_ - brokeAt_;
            // Relative to the body: the lid peaks 1.28 above its resting place at 0.8 s, and its
            // turn is complete at 0.5 s.
            lid->SetLocalPosition({0, kBody.y + 3.2f * t - 2.0f * t * t, 0.9f * t});
            lid->SetLocalEulerAngles({-160.0f * std::min(1.0f, t * 2.0f), 0, 0});
        } else {
            lid->SetLocalPosition({0, kBody.y, 0});
            lid->SetLocalEulerAngles({0, 0, 0});
        }
    }
    if (GameObject* dust = objDropParticles.get(); dust && showParticles) {
        // Over 0.6 s the ring widens from 0.85 to 1.2 and rises from 0.05 to 0.3, then the puffs
        // are hidden.
        const float t = std::min(1.0f, sinceLanding / kDustSeconds);
        for (int i = 0; i < dust->transform().childCount(); ++i) {
            Transform& puff = *dust->transform().GetChild(i);
            puff.SetLocalPosition(Around(i, kDust, 0.85f + 0.35f * t, 0.05f + 0.25f * t));
            puff.SetLocalScale(glm::vec3(1.0f + 0.6f * t));
            if (auto* r = puff.gameObject().GetComponent<DiscRenderer>()) r->visible = t < 1.0f;
        }
    }
    if (GameObject* sparks = objOpenParticles.get(); sparks && openParticles && IsBreak) {
        const float t = clock_ - brokeAt_;
        for (int i = 0; i < sparks->transform().childCount(); ++i) {
            Transform& spark = *sparks->transform().GetChild(i);
            const glm::vec3 out = Around(i, kSparks, 1.0f, 0);
            // Three launch speeds, 2.5, 3.3 and 4.1, keep the sparks from rising as one flat ring.
            const float up = 2.5f + 0.8f * float(i % 3);
            spark.SetLocalPosition({out.x * 2.2f * t, kBody.y + up * t - 2.5f * t * t, out.z * 2.2f * t});
            spark.SetLocalEulerAngles({200.0f * t, 300.0f * t * float(1 + i % 2), 0});
            if (auto* r = spark.gameObject().GetComponent<BoxRenderer>()) r->visible = t < kSparkSeconds;
        }
    }
}

// May be called while the box still falls; repeated calls are ignored, so the first tap's time
// stands.
void UIBoxModel::Open() {
    if (opening_) return;
    opening_ = true;
    openedAt_ = clock_;
}

// The listener is called last, so it finds the flags already set. A repeated name is still
// recorded and passed on, but changes no flag.
void UIBoxModel::OnAnimationEvent(const std::string& name) {
    events.push_back(name);
    if (name == "open_box_drop" && !IsDrop) {
        IsDrop = true;
        showParticles = true;
        if (GameObject* dust = objDropParticles.get()) dust->SetActive(true);
    } else if (name == "open_box_break" && !IsBreak) {
        IsBreak = true;
        openParticles = true;
        if (GameObject* sparks = objOpenParticles.get()) sparks->SetActive(true);
    }
    if (onEvent) onEvent(name);
}

}  // namespace kestrel
