#pragma once
// A bush or house a character's sensor is inside (a house hides its roof meanwhile).
namespace kestrel {

class IObjectInMap {
public:
    virtual ~IObjectInMap() = default;
    virtual void EnableEffect() = 0;
    virtual void DisableEffect() = 0;
};

}  // namespace kestrel
