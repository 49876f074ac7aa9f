#pragma once
// The disguise the character can put on; implemented by the perception library's mischief
// component and found on the character's object.
namespace kestrel {

class IPlayerMischief {
public:
    virtual ~IPlayerMischief() = default;
    virtual void OnActive() = 0;
    virtual void OnDeactive() = 0;
    virtual bool IsActive() const = 0;
};

}  // namespace kestrel
