/*
 * Clears the target pointer in the shared control block on destruction, and creates that block
 * only on first use.
 */
#include "platform/core/Ref.h"

namespace kestrel {

RefTarget::~RefTarget() {
    if (control_) {
        control_->target = nullptr;
        if (--control_->count == 0) delete control_;
    }
}

detail::RefControl* RefTarget::AcquireControl() {
    if (!control_) control_ = new detail::RefControl{this, 1};
    return control_;
}

}  // namespace kestrel
