#pragma once
// The device's local IPv4 address: the first up, non-loopback interface's, in dotted form.
#include <string>

namespace kestrel {

class LocalAddress {
public:
    // Empty when the device has no such interface.
    static std::string IPv4();
};

}  // namespace kestrel
