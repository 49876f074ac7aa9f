#pragma once
#include "server/backend/RandomSource.h"

#include <mutex>
#include <random>

namespace kestrel::backend {

// A seeded generator shared by the worker threads.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
    int Range(int lo, int hi) override;

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}  // namespace kestrel::backend
