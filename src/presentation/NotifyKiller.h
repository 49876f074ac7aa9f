/*
 * A knockout notice that carries two names and an optional icon, fixed at construction, and is
 * read through the INotifyInGame getters. Its content is empty because the names carry the
 * message; index 0 distinguishes it from NotifyTextOnly's 1.
 */
#pragma once
#include "presentation/INotifyInGame.h"

#include <utility>

namespace kestrel {

class NotifyKiller : public INotifyInGame {
public:
    NotifyKiller(std::string killer, std::string dier, std::string icon = {})
        : killer_(std::move(killer)), dier_(std::move(dier)), icon_(std::move(icon)) {}
    float GetDuration() const override { return 2; }
    int GetIndex() const override { return 0; }
    std::string GetContent() const override { return {}; }
    std::string GetKillerName() const override { return killer_; }
    std::string GetDierName() const override { return dier_; }
    std::string GetIcon() const override { return icon_; }

private:
    std::string killer_;
    std::string dier_;
    std::string icon_;
};

}  // namespace kestrel
