#pragma once
// Runs one callback of the engine so that an exception escaping it is logged as "[ex] ..."
// and the frame goes on.
#include "platform/base/Log.h"

#include <exception>

namespace kestrel::detail {

template <class Fn>
void Guarded(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("[ex] {0}", e.what());
    } catch (...) {
        Log::Error("[ex] unknown exception");
    }
}

}  // namespace kestrel::detail
