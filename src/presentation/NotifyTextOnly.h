/*
 * A plain text notice, fixed at construction and read through INotifyInGame: index 1, duration 3
 * against NotifyKiller's 2, with both names empty because only the content counts.
 */
#pragma once
#include "presentation/INotifyInGame.h"

#include <utility>

namespace kestrel {

class NotifyTextOnly : public INotifyInGame {
public:
    explicit NotifyTextOnly(std::string text) : text_(std::move(text)) {}
    float GetDuration() const override { return 3; }
    int GetIndex() const override { return 1; }
    std::string GetContent() const override { return text_; }
    std::string GetKillerName() const override { return {}; }
    std::string GetDierName() const override { return {}; }

private:
    std::string text_;
};

}  // namespace kestrel
