#pragma once
#include <cstdint>

namespace kestrel::backend {

// Where box contents and drops get their chance from; passed in so tests can fix it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in lo..hi, both included.
    virtual int Range(int lo, int hi) = 0;
};

}  // namespace kestrel::backend
