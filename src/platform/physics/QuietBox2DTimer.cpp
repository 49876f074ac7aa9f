// Box2D times each step, each island and each solver phase for its profile (b2World::GetProfile),
// reading the wall clock every time. Nothing here reads that profile, and with every moving body
// an island of its own those clock reads were a tenth of a headless battle. These definitions
// take the place of the shared library's (a symbol the executable defines comes first), so the
// timers read nothing and the profile stays zero; the simulation never looks at it.
#include "platform/physics/PhysicsWorldDetail.h"

#include <box2d/b2_timer.h>

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}

namespace kestrel::physics_detail {

// Referenced by PhysicsWorld so that the linker always takes this file from the library.
bool QuietBox2DTimers() {
    return true;
}

}  // namespace kestrel::physics_detail
