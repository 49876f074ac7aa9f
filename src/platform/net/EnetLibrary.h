#pragma once
// Initialises ENet once per process (thread-safe); false if it cannot start.
namespace kestrel {

class EnetLibrary {
public:
    static bool Ensure();
};

}  // namespace kestrel
