#pragma once
// The developer panel: asks the backend for test coins, gems, trophies and hero cards. Not part
// of the product: the settings popup offers it only when the device's settings carry the
// developer flag ("DEVELOPER_PANEL" = 1), and the backend answers these requests only when it
// runs with --dev-requests (otherwise 403 DEV_DISABLED, shown as a toast). After a granted
// request the account is read again (GET_PLAYER_DATA) and shown.
#include "lobby/framework/PopupBase.h"
#include "platform/core/Ref.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kestrel {

class Button;
class RectTransform;
class World;

class PopupCheat : public PopupBase {
public:
    static constexpr const char* kDeveloperFlag = "DEVELOPER_PANEL";

    Ref<Button> btnClose, btnCoins, btnGems, btnTrophies, btnCards;
    std::string lastResult;  // what the last request's answer was, as shown

    static bool Enabled(World& world);
    static PopupCheat& Build(RectTransform& container);
    void OnInit(UIManager& owner) override;

    // One developer request ("ADD_GOLD", "AAA", "ADD_TROPHIES", "ADD_HERO_CARD").
    void Ask(const std::string& key, nlohmann::json attributes);
};

}  // namespace kestrel
