/*
 * Opens screens and popups by name after checking that the manager has a template for them; a null
 * manager is treated like a missing template.
 */
#include "lobby/home/LobbyActions.h"

#include "lobby/framework/DialogManager.h"
#include "lobby/framework/UIManager.h"
#include "lobby/home/LobbyLinks.h"
#include "services/AnalyticsManager.h"

namespace kestrel {

bool LobbyActions::OpenScreen(World& world, UIManager* manager, const std::string& type, bool orthographic) {
    if (!manager || !manager->FindScreenTemplate(type)) {
        DialogManager::Ensure(world).ComingSoon();
        return false;
    }
    // Comes after the template check, so a "Coming Soon" toast leaves the camera as it was, and
    // before ShowScreen, so the screen appears under its own camera.
    if (orthographic)
        manager->ShowOrthographicCamera();
    else
        manager->ShowPerspectiveCamera();
    return manager->ShowScreen(type) != nullptr;
}

bool LobbyActions::OpenPopup(World& world, UIManager* manager, const std::string& type) {
    if (!manager || !manager->FindPopupTemplate(type)) {
        DialogManager::Ensure(world).ComingSoon();
        return false;
    }
    return manager->ShowPopup(type) != nullptr;
}

void LobbyActions::LogClick(World& world, std::string_view event) {
    // A world without the analytics manager drops the event.
    if (AnalyticsManager* analytics = LobbyLinks::Registered<AnalyticsManager>(world))
        analytics->LogEventClickFeature(event);
}

}  // namespace kestrel
