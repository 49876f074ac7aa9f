/*
 * Builds a developer popup whose buttons ask the backend for coins, gems, trophies or hero cards.
 * Build creates the widgets, then OnInit gives the request buttons handlers that end in Ask. Ask
 * doesn't add anything to the local data itself: after a granted request it fetches the player
 * data and applies that, so the mirror follows the backend. Replies can outlive the popup, so
 * callbacks check a Ref before touching it.
 */
#include "lobby/settings/PopupCheat.h"

#include "data/ResponseGetPlayerData.h"
#include "gameserver/GSRequest.h"
#include "gameserver/UIDataMgr.h"
#include "lobby/framework/DialogManager.h"
#include "platform/ui/UIKit.h"
#include "lobby/framework/UIManager.h"
#include "platform/base/SettingsStore.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace kestrel {

namespace {
// Null when there is no mirror or it is being destroyed. The cast relies on the slot being keyed
// by UIDataMgr's own type.
UIDataMgr* Mirror(World& world) {
    Component* c = world.SingletonSlot(typeid(UIDataMgr)).get();
    return c && !c->destroying() ? static_cast<UIDataMgr*>(c) : nullptr;
}
}  // namespace

bool PopupCheat::Enabled(World& world) {
    const SettingsStore* settings = world.GetService<SettingsStore>();
    // Any value but 1 counts as off, and so does a world without a settings service.
    return settings && settings->GetInt(kDeveloperFlag) == 1;
}

PopupCheat& PopupCheat::Build(RectTransform& container) {
    using namespace UIKit;
    RectTransform& root = Stretch(container, "PopupCheat");
    AddImage(Stretch(root, "Shade"), Color{0, 0, 0, 0.6f});
    RectTransform& panel = Child(root, "Content", {0.5f, 0.5f}, {0, 0}, {560, 380});
    AddImage(panel, Color{0.25f, 0.12f, 0.12f, 1});
    AddText(Child(panel, "Title", {0.5f, 1}, {0, -14}, {500, 50}), "Developer", 36, Color{1, 0.6f, 0.3f, 1});
    PopupCheat& popup = root.gameObject().AddComponent<PopupCheat>();
    popup.transContent = panel;
    const Color button{0.45f, 0.22f, 0.2f, 1};
    popup.btnClose = AddButton(Child(panel, "BtnClose", {1, 1}, {-10, -10}, {60, 60}), "X", button, 30);
    // Columns 260 apart with buttons 240 wide, and rows 80 apart with buttons 60 high, leave gaps
    // of 20 both ways.
    popup.btnCoins =
        AddButton(Child(panel, "BtnCoins", {0.5f, 1}, {-130, -90}, {240, 60}), "+1000 coins", button, 24);
    popup.btnGems = AddButton(Child(panel, "BtnGems", {0.5f, 1}, {130, -90}, {240, 60}), "+gems", button, 24);
    popup.btnTrophies = AddButton(Child(panel, "BtnTrophies", {0.5f, 1}, {-130, -170}, {240, 60}),
                                  "+50 trophies", button, 24);
    popup.btnCards =
        AddButton(Child(panel, "BtnCards", {0.5f, 1}, {130, -170}, {240, 60}), "+10 cards", button, 24);
    return popup;
}

void PopupCheat::OnInit(UIManager& owner) {
    PopupBase::OnInit(owner);
    Ref<PopupCheat> self(this);
    // The attributes come from a function so that they are worked out at each click: the selected
    // hero can change after the handlers are bound.
    auto bind = [&](Button* b, std::string key, std::function<nlohmann::json()> attributes) {
        if (!b) return;
        b->onClick.Add([self, key, attributes] {
            if (self) self->Ask(key, attributes());
        });
    };
    bind(btnCoins.get(), "ADD_GOLD", [] { return nlohmann::json{{"coin", 1000}}; });
    bind(btnGems.get(), "AAA", [] { return nlohmann::json::object(); });
    bind(btnTrophies.get(), "ADD_TROPHIES", [] { return nlohmann::json{{"value", 50}}; });
    World* w = &world();
    bind(btnCards.get(), "ADD_HERO_CARD", [w] {
        UIDataMgr* mirror = Mirror(*w);
        // A missing mirror, missing user data or a selected hero of 0 all fall back to hero 1, so
        // the request never names hero 0.
        const int hero = mirror && mirror->UserData() ? mirror->UserData()->heroSelectedId : 1;
        return nlohmann::json{{"heroId", hero == 0 ? 1 : hero}, {"cardNum", 10}};
    });
    if (btnClose)
        btnClose->onClick.Add([self] {
            if (self && self->manager) self->manager->HidePopup<PopupCheat>();
        });
}

void PopupCheat::Ask(const std::string& key, nlohmann::json attributes) {
    IBackendClient* client = GSRequest::Client(world());
    if (!client) return;
    World* w = &world();
    Ref<PopupCheat> self(this);
    // The toast and the refresh go ahead even if the popup is gone; only lastResult needs it.
    client->LogEvent(key, attributes, [w, self, key, client](const BackendReply& reply) {
        if (reply.HasErrors()) {
            const std::string code = reply.errors.value("code", std::string("ERROR"));
            const std::string text = code == "DEV_DISABLED" ? "Developer requests are off on this server"
                                                            : key + " failed: " + code;
            if (self) self->lastResult = text;
            DialogManager::Ensure(*w).Toast(text);
            return;
        }
        // Set before the refresh, so it tells of the first request only. If the second answer
        // fails or can't be parsed, the mirror keeps its old data.
        if (self) self->lastResult = key + " done";
        client->LogEvent("GET_PLAYER_DATA", nlohmann::json::object(), [w](const BackendReply& data) {
            if (data.HasErrors()) return;
            std::optional<ResponseGetPlayerData> player =
                GSRequest::ParseResponse<ResponseGetPlayerData>(data);
            // The mirror is looked up when the answer arrives, since it may have gone since the
            // click.
            if (UIDataMgr* mirror = Mirror(*w); mirror && player) mirror->ApplyPlayerData(player->userData);
        });
    });
}

}  // namespace kestrel
