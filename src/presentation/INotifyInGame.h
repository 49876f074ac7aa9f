#pragma once
// One line of the battle's notification feed.
#include <string>

namespace kestrel {

class INotifyInGame {
public:
    virtual ~INotifyInGame() = default;
    virtual float GetDuration() const = 0;
    // Which layout of the widget shows it (0 kill, 1 text).
    virtual int GetIndex() const = 0;
    virtual std::string GetContent() const = 0;
    virtual std::string GetKillerName() const = 0;
    virtual std::string GetDierName() const = 0;
    // The picture between the names of a kill (how the killer fought); empty: the feed's own mark.
    virtual std::string GetIcon() const { return {}; }
};

}  // namespace kestrel
