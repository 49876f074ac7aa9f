/*
 * Places an object from the world's clock alone at each update, either circling `center` with an
 * aim strip ahead of it or hopping and turning on the spot, so no motion state carries over
 * between frames.
 */
#include "DemoMotion.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/visual/LineRenderer.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace kestrel {

void DemoMotion::Update() {
    const float t = world().time().time;
    Transform& self = transform();
    if (kind == Kind::Hop) {
        float hop = std::fabs(std::sin(t * glm::pi<float>() * speed));
        self.SetPosition(center + glm::vec3(0, 0.25f + hop * 0.5f, 0));
        self.SetEulerAngles({0, std::fmod(t * 90.0f, 360.0f), 0});
        return;
    }
    // At speed 0.6 this makes 0.06 turns a second, one lap in about 16.7 seconds.
    float angle = t * glm::two_pi<float>() * speed / 10.0f;
    glm::vec3 at = center + glm::vec3(std::cos(angle), 0, std::sin(angle)) * radius;
    // Facing along the circle: the tangent of (cos, sin) is (-sin, cos).
    glm::vec3 heading(-std::sin(angle), 0, std::cos(angle));
    self.SetPosition(at);
    self.LookAt(at + heading);
    if (aim) {
        glm::vec3 start = at + heading * 0.8f + glm::vec3(0, 0.05f, 0);
        aim->positions = {start, start + heading * 5.0f};
    }
}

}  // namespace kestrel
