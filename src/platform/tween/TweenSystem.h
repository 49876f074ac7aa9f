#pragma once
// The world's tweens. Ticked in the update phase with the frame's deltaTime (or the
// unscaled one for tweens marked SetUnscaled); tests may call Tick directly.
//
// Object tweens read their start value when they start (after the delay), write the
// exact target value when they finish, and stop quietly once their object is destroyed.
// Their target (for KillTarget) is the object passed in (e.g. &transform).
#include "platform/base/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/IWorldSystem.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenRegistry.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kestrel {

namespace tween_detail {
// Exact at both ends: 1 gives `to`, 0 gives `from`.
inline float Lerp(float from, float to, float t) { return from * (1.0f - t) + to * t; }
inline glm::vec2 Lerp(glm::vec2 from, glm::vec2 to, float t) { return from * (1.0f - t) + to * t; }
inline glm::vec3 Lerp(glm::vec3 from, glm::vec3 to, float t) { return from * (1.0f - t) + to * t; }
inline Color Lerp(const Color& from, const Color& to, float t) { return Color::LerpUnclamped(from, to, t); }

// How a tween learns that the object it writes into is gone.
template <class T>
std::function<bool()> LivenessOf(T& target) {
    if constexpr (std::is_base_of_v<RefTarget, T>) {
        return [ref = Ref<T>(target)] { return static_cast<bool>(ref); };
    } else if constexpr (requires { target.gameObject(); }) {
        return [ref = Ref<GameObject>(target.gameObject())] { return static_cast<bool>(ref); };
    } else {
        return {};
    }
}
}  // namespace tween_detail

class TweenSystem : public IWorldSystem {
public:
    TweenSystem();
    ~TweenSystem() override;

    // The world's tween system, added on first use.
    static TweenSystem& Of(World& world);

    void OnUpdate(World& world, float deltaTime) override;
    void Tick(float deltaTime, float unscaledDeltaTime);
    void Tick(float deltaTime) { Tick(deltaTime, deltaTime); }

    // Any value with a getter and a setter (float, glm::vec2, glm::vec3, Color).
    template <class T, class Getter, class Setter>
    Tween To(Getter getter, Setter setter, T to, float duration) {
        auto from = std::make_shared<T>();
        auto state = NewState(duration);
        state->onStart = [getter, from] { *from = static_cast<T>(getter()); };
        state->apply = [setter, from, to](float e) { setter(tween_detail::Lerp(*from, to, e)); };
        return Start(std::move(state));
    }
    // A value from a fixed start, handed to `onUpdate` every frame.
    Tween Value(float from, float to, float duration, std::function<void(float)> onUpdate);

    Tween Move(Transform& transform, glm::vec3 to, float duration);
    Tween LocalMove(Transform& transform, glm::vec3 to, float duration);
    // Only the local y: other axes stay free for other tweens or code.
    Tween LocalMoveY(Transform& transform, float to, float duration);
    Tween Scale(Transform& transform, glm::vec3 to, float duration);
    Tween Scale(Transform& transform, float to, float duration) { return Scale(transform, glm::vec3(to), duration); }
    // Local position to `to` while hopping `numJumps` arcs of `height` (eased progress drives both).
    Tween LocalJump(Transform& transform, glm::vec3 to, float height, int numJumps, float duration);

    // Anything with anchoredPosition() / SetAnchoredPosition(glm::vec2).
    template <class T>
    Tween AnchorPos(T& target, glm::vec2 to, float duration) {
        return ObjectTween(target, [p = &target] { return p->anchoredPosition(); },
                           [p = &target](glm::vec2 v) { p->SetAnchoredPosition(v); }, to, duration);
    }
    template <class T>
    Tween AnchorPosY(T& target, float to, float duration) {
        return ObjectTween(target, [p = &target] { return p->anchoredPosition().y; },
                           [p = &target](float y) { p->SetAnchoredPosition({p->anchoredPosition().x, y}); }, to,
                           duration);
    }
    // Anything with color() / SetColor(Color).
    template <class T>
    Tween ColorTo(T& target, Color to, float duration) {
        return ObjectTween(target, [p = &target] { return p->color(); }, [p = &target](Color c) { p->SetColor(c); },
                           to, duration);
    }
    // Opacity: alpha() / SetAlpha(float) when the object has them, else its colour's alpha.
    template <class T>
    Tween Fade(T& target, float to, float duration) {
        if constexpr (requires { target.alpha(); target.SetAlpha(1.0f); }) {
            return ObjectTween(target, [p = &target] { return p->alpha(); }, [p = &target](float a) { p->SetAlpha(a); },
                               to, duration);
        } else {
            return ObjectTween(target, [p = &target] { return p->color().a; },
                               [p = &target](float a) { p->SetColor(p->color().WithAlpha(a)); }, to, duration);
        }
    }

    Sequence CreateSequence();

    // Kills every tween (nested ones included) whose target is `target`; returns how many.
    int KillTarget(const void* target, bool complete = false);
    template <class T>
    int KillTarget(const Ref<T>& target, bool complete = false) {
        return KillTarget(static_cast<const void*>(target.get()), complete);
    }
    void KillAll(bool complete = false);
    bool IsTweening(const void* target) const;
    // Top-level tweens and sequences still running.
    std::size_t ActiveCount() const;

private:
    std::unique_ptr<TweenState> NewState(float duration) const;
    Tween Start(std::unique_ptr<TweenState> state);

    template <class T, class Getter, class Setter, class V>
    Tween ObjectTween(T& target, Getter getter, Setter setter, V to, float duration) {
        auto from = std::make_shared<V>();
        auto state = NewState(duration);
        state->target = &target;
        state->alive = tween_detail::LivenessOf(target);
        state->onStart = [getter, from] { *from = getter(); };
        state->apply = [setter, from, to](float e) { setter(tween_detail::Lerp(*from, to, e)); };
        return Start(std::move(state));
    }

    std::shared_ptr<TweenRegistry> registry_;
};

}  // namespace kestrel
