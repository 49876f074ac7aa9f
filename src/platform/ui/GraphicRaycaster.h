#pragma once
// Marks a canvas as taking pointer input: the graphics whose nearest canvas is on this object
// are hit-tested while this component is enabled and active.
#include "platform/core/Component.h"

namespace kestrel {

class GraphicRaycaster : public Component {};

}  // namespace kestrel
