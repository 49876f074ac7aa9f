#pragma once
// Floating numbers over the battle: damage (negative, in redTextColor) and healing (green).
// Texts come from a small pool of its own and return to it when their motion ends.
#include "foundation/SingletonComponent.h"
#include "platform/base/Color.h"
#include "platform/base/Random.h"
#include "platform/core/Ref.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class Canvas;
class RectTransform;
class Text;

class UITextDamage : public SingletonComponent<UITextDamage> {
public:
    std::vector<Ref<Text>> pool;
    float duration = 0.5f;
    Color redTextColor = Color::White();
    Color greenTextColor = Color::White();
    Ref<Canvas> canvasTarget;
    glm::vec2 panelSize{0.0f};
    // How a number looks: large, with a dark edge.
    float fontSize = 42;
    Color outlineColor{0, 0, 0, 0.9f};
    float outlineWidth = 3;
    // A new number starts this much larger and settles at its size while it rises.
    static constexpr float kPopScale = 1.5f;
    // The horizontal scatter of a new number; seeded by whoever builds the HUD.
    Random random{1};

    void ReceiveDamage(std::int16_t damage, glm::vec3 position);
    void ReceiveHealing(std::int32_t amount, glm::vec3 position);
    Text& Spawn(const std::string& text, Color color, glm::vec3 position);
    // Texts shown right now.
    int ShownCount() const;

    void Start() override;

private:
    Text& Take();
    glm::vec2 ToPanel(glm::vec3 position) const;
};

}  // namespace kestrel
