#pragma once
// A popup that knows the screen that opened it and carries one data record (a box opened, a
// reward claimed). SetScreen and SetData only store; concrete popups override GetPopupType.
#include "lobby/framework/PopupBase.h"
#include "platform/core/Ref.h"

#include <string>
#include <utility>

namespace kestrel {

template <class TScreen, class TData>
class PopupScreenData : public PopupBase {
public:
    Ref<TScreen> popupScreen;
    TData popupData{};

    std::string GetPopupType() const override { return "PopupData"; }
    virtual void SetScreen(TScreen& screen) { popupScreen = Ref<TScreen>(&screen); }
    virtual void SetData(TData data) { popupData = std::move(data); }
};

}  // namespace kestrel
