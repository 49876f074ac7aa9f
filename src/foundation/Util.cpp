/*
 * Implements the shared helpers for random numbers, exception logging, visibility tests, scene
 * loading and screen tweens. World-bound helpers reach their state through the World passed in:
 * the generator comes from WorldGlobals and tweens from that world's TweenSystem. Both Loged
 * overloads end in one error line with a stack trace taken at the time of logging.
 */
#include "foundation/Util.h"

#include "foundation/TypeName.h"
#include "foundation/WorldGlobals.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace kestrel {

namespace {

// "binary(mangled+0x1f) [0x...]" with the symbol demangled where there is one.
std::string DemangleFrame(const char* frame) {
    // For "app(_Z3foov+0x1f) [0x9]", open is 3 and plus is 11, so the 7 characters between them
    // are demangled and the result is "app(foo()+0x1f) [0x9]". A frame without a symbol,
    // "app(+0x1f)", has plus right after open and is returned unchanged.
    std::string line(frame);
    std::size_t open = line.find('(');
    std::size_t plus = line.find('+', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
    std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name) return line;
    return line.substr(0, open + 1) + name.get() + line.substr(plus);
}

std::string StackTrace() {
    // Deeper stacks are cut off after 48 frames.
    std::array<void*, 48> frames{};
    int count = backtrace(frames.data(), static_cast<int>(frames.size()));
    // One block holds the pointers and their strings, so a single free releases it all. It is null
    // when allocation fails, and each frame is then printed as "?".
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames.data(), count), std::free);
    std::string trace;
    // Frame 0 is this function, frame 1 Describe.
    for (int i = 2; i < count; ++i) {
        trace += "\n  at ";
        trace += symbols ? DemangleFrame(symbols.get()[i]) : std::string("?");
    }
    return trace;
}

}  // namespace

Random& Util::rng(World& world) {
    return WorldGlobals::Of(world).rng;
}

void Util::SetSeed(World& world, std::uint64_t seed) {
    rng(world).Seed(seed);
}

std::string Util::Describe(const std::exception& e) {
    // typeid on a reference to a polymorphic type gives the thrown object's dynamic class, not
    // std::exception.
    return ReadableTypeName(typeid(e)) + ": " + e.what() + StackTrace();
}

void Util::Loged(const std::exception& e) { Log::Error("[ex] {0}", Describe(e)); }

void Util::Loged(std::exception_ptr e) {
    // Outside a catch block the default argument is null, and rethrowing a null pointer is
    // undefined behaviour.
    if (!e) return;
    try {
        // Rethrowing is the way to get from an exception_ptr back to a typed exception.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Loged(ex);
    } catch (...) {
        Log::Error("[ex] {0}", "unknown exception" + StackTrace());
    }
}

int Util::RandInt(Random& rng, int n) {
    return rng.Range(0, n);
}

int Util::RandInt(Random& rng, int min, int max) {
    return rng.Range(min, max);
}

bool Util::IsVisibleFrom(const glm::vec3& boundsMin, const glm::vec3& boundsMax, const glm::mat4& viewProjection) {
    // The six clip planes of the view volume (rows of the matrix, w +/- x, y, z).
    const glm::mat4 m = glm::transpose(viewProjection);
    // After the transpose, m[i] is row i of the matrix. With an identity matrix the first plane is
    // (1, 0, 0, 1), meaning x >= -1.
    const std::array<glm::vec4, 6> planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1],
                                             m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    for (const glm::vec4& plane : planes) {
        // The box corner furthest along the plane's normal.
        glm::vec3 corner(plane.x >= 0 ? boundsMax.x : boundsMin.x, plane.y >= 0 ? boundsMax.y : boundsMin.y,
                         plane.z >= 0 ? boundsMax.z : boundsMin.z);
        // If even the furthest corner lies behind one plane, the whole box does: for that first
        // plane, a box with max x of -2 gives -2 + 1 = -1 and is rejected. A box touching a plane
        // counts as visible, and so may one near a corner of the volume that is outside without
        // being wholly behind a single plane.
        if (glm::dot(glm::vec3(plane), corner) + plane.w < 0) return false;
    }
    return true;
}

void Util::LoadScene(World& world, const std::string& sceneName) {
    world.scenes().LoadScene(sceneName, LoadSceneMode::Single);
}

void Util::SetDisable(Component* button, bool disable) {
    if (!button) return;
    // Acts on the whole object, so its other components go inactive with the button.
    button->gameObject().SetActive(!disable);
}

namespace {

Tween TweenBack(GameObject& object, glm::vec3 offsetFrom, float time, std::optional<Ease> ease) {
    Transform& transform = object.transform();
    // Must be read before the jump, or the tween would end at the offset position.
    const glm::vec3 rest = transform.position();
    transform.SetPosition(offsetFrom);
    Tween tween = TweenSystem::Of(object.world()).Move(transform, rest, time);
    if (ease) tween.SetEase(*ease);
    return tween;
}

}  // namespace

Tween Util::TweenPositionX(GameObject& object, float time, float factor, std::optional<Ease> ease) {
    glm::vec3 p = object.transform().position();
    // With x = 2 and factor 3 the object jumps to 6 and moves back to 2; at x = 0 no factor shifts
    // it.
    return TweenBack(object, {p.x * factor, p.y, p.z}, time, ease);
}

Tween Util::TweenPositionY(GameObject& object, float time, float factor, std::optional<Ease> ease) {
    glm::vec3 p = object.transform().position();
    return TweenBack(object, {p.x, p.y * factor, p.z}, time, ease);
}

}  // namespace kestrel
