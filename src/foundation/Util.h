#pragma once
// Shared helpers of the game code.
//
// rng(world): one generator per World, so clients in one process draw independently and
// a seeded world replays exactly. Code without a world is handed a generator (the Random&
// overloads); there is no process-wide one.
#include "foundation/Vector2D.h"
#include "platform/base/NumberFormat.h"
#include "platform/base/Random.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/TweenSystem.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kestrel {

// A label the currency helpers can write into: anything with a `text` string member
// or a SetText(std::string) function.
template <class T>
concept TextLabel = requires(T& label, std::string s) { label.text = s; } ||
                    requires(T& label, std::string s) { label.SetText(s); };

// A visibility group: opacity and whether it takes touches.
template <class T>
concept CanvasGroupLike = requires(T& group) {
    group.alpha = 1.0f;
    group.blocksRaycasts = true;
};

class Util {
public:
    static Random& rng(World& world);
    // Reseeds the world's generator.
    static void SetSeed(World& world, std::uint64_t seed);

    // Logs "[ex] {0}" at error level: the exception's type and message and the stack
    // of the catching code (the throw site is gone by the time it is caught).
    static void Loged(const std::exception& e);
    // For catch (...): logs the current exception the same way.
    static void Loged(std::exception_ptr e = std::current_exception());
    // The text Loged writes into {0}.
    static std::string Describe(const std::exception& e);

    // Uniform in 0..n-1.
    static int RandInt(Random& rng, int n);
    // Uniform in min..max-1 (the upper bound is excluded); min when max <= min.
    static int RandInt(Random& rng, int min, int max);

    // In-place Fisher-Yates from the end with `rng`.
    template <class T>
    static void shuffle(Random& rng, std::span<T> items) {
        rng.Shuffle(items);
    }
    template <class T>
    static void shuffle(Random& rng, std::vector<T>& items) {
        rng.Shuffle(std::span<T>(items));
    }

    static glm::vec2 toVector2(const glm::vec3& v) { return {v.x, v.z}; }
    static glm::vec3 toVector3(const glm::vec2& p, float y) { return {p.x, y, p.y}; }
    static glm::vec3 toVector3(const Vector2D& p, float y) {
        return {static_cast<float>(p.x), y, static_cast<float>(p.y)};
    }
    static glm::vec3 toDirect3D(const glm::vec2& d) { return {d.x, 0.0f, d.y}; }

    // Whether an axis-aligned box (a renderer's bounds) meets a camera's view volume,
    // given the camera's projection * view matrix.
    static bool IsVisibleFrom(const glm::vec3& boundsMin, const glm::vec3& boundsMax, const glm::mat4& viewProjection);

    // Loads `sceneName` in `world`, replacing the loaded scenes.
    static void LoadScene(World& world, const std::string& sceneName);

    // Shown: opacity 1 and touches blocked; hidden: `hiddenAlpha` and touches pass through.
    template <CanvasGroupLike G>
    static void setActive(G* group, bool active, float hiddenAlpha = 0.0f) {
        if (!group) return;
        group->alpha = active ? 1.0f : hiddenAlpha;
        group->blocksRaycasts = active;
    }

    // Hides the button's object when disabled, shows it otherwise.
    static void SetDisable(Component* button, bool disable);

    // Writes `amount` as "N0" (thousands separators, no decimals).
    template <TextLabel L>
    static void showCurrency(L* label, std::int64_t amount) {
        if (!label) return;
        std::string text = NumberFormat::N0(amount);
        if constexpr (requires(L& l, std::string s) { l.SetText(s); }) {
            label->SetText(std::move(text));
        } else {
            label->text = std::move(text);
        }
    }

    // Screen transitions: the object jumps to its position with x (or y) multiplied by
    // `factor` and moves back to where it was in `time` seconds, with `ease` if given.
    static Tween TweenPositionX(GameObject& object, float time, float factor, std::optional<Ease> ease = std::nullopt);
    static Tween TweenPositionY(GameObject& object, float time, float factor, std::optional<Ease> ease = std::nullopt);
    // The same with the anchored position's y of an interface element of `world` (anything
    // with anchoredPosition() / SetAnchoredPosition(glm::vec2)).
    template <class T>
    static Tween TweenAnchorPositionY(World& world, T& element, float time, float factor,
                                      std::optional<Ease> ease = std::nullopt) {
        const glm::vec2 rest = element.anchoredPosition();
        element.SetAnchoredPosition({rest.x, rest.y * factor});
        Tween tween = TweenSystem::Of(world).AnchorPosY(element, rest.y, time);
        if (ease) tween.SetEase(*ease);
        return tween;
    }
};

}  // namespace kestrel
