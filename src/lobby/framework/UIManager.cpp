/*
 * Builds screens and popups from templates on first request and keeps them by type name for reuse.
 * One screen is current at a time, held in lastScreen, and ShowScreen hides it before showing the
 * next; popups are shown and hidden independently of it. The canvas found in Initiate is also the
 * one whose camera UseCamera switches.
 */
#include "lobby/framework/UIManager.h"

#include "lobby/framework/PopupBase.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

namespace kestrel {

void UIManager::Initiate() {
    Canvas* c = canvas.get();
    if (!c) c = gameObject().GetComponentInParent<Canvas>();
    if (!c) return;
    canvas = c;
    // A view shorter than the reference height is scaled by height: with a reference of 1080, a
    // 900-pixel view switches and a 1200-pixel one keeps its setting.
    if (c->pixelRect().height < c->referenceResolution.y) c->matchWidthOrHeight = 1;
}

const UIManager::ScreenTemplate* UIManager::FindScreenTemplate(const std::string& type) const {
    for (const ScreenTemplate& t : screenTemplates)
        if (t.type == type) return &t;
    return nullptr;
}

const UIManager::PopupTemplate* UIManager::FindPopupTemplate(const std::string& type) const {
    for (const PopupTemplate& t : popupTemplates)
        if (t.type == type) return &t;
    return nullptr;
}

ScreenBase* UIManager::ShowScreen(const std::string& type) {
    auto clone = dicScreenClones.find(type);
    // An entry whose screen has been destroyed gives null here, so the screen is rebuilt and its
    // entry overwritten.
    ScreenBase* existing = clone != dicScreenClones.end() ? clone->second.get() : nullptr;
    const ScreenTemplate* tmpl = existing ? nullptr : FindScreenTemplate(type);
    if (!existing && (!tmpl || !screenContainer)) {
        // Nothing to show: the current screen stays current and visible.
        Log::Error("Missing screen type :{0}", type);
        return nullptr;
    }
    if (ScreenBase* current = lastScreen.get()) current->OnHide();
    if (existing) {
        lastScreen = existing;
        existing->OnShow();
        return existing;
    }
    ScreenBase& created = tmpl->build(*screenContainer);
    // The screen is recorded before its callbacks run, so code in OnInitiate or OnShow can already
    // find it through the manager.
    lastScreen = created;
    dicScreenClones[type] = created;
    created.OnInitiate(*this);
    created.OnShow();
    return &created;
}

ScreenBase* UIManager::GetScreen(const std::string& type) const {
    auto it = dicScreenClones.find(type);
    if (it == dicScreenClones.end() || !it->second) {
        Log::Error("Missing screen :{0}", type);
        return nullptr;
    }
    return it->second.get();
}

PopupBase* UIManager::FindPopup(const std::string& type) const {
    auto it = dicPopup.find(type);
    if (it == dicPopup.end()) return nullptr;
    PopupBase* popup = it->second.get();
    // A popup being destroyed counts as absent, so showing its type right after DoClose builds a
    // fresh one.
    return popup && !popup->destroying() ? popup : nullptr;
}

PopupBase* UIManager::GetOrCreatePopup(const std::string& type) {
    if (PopupBase* popup = FindPopup(type)) return popup;
    const PopupTemplate* tmpl = FindPopupTemplate(type);
    if (!tmpl || !popupContainer) {
        Log::Error("Missing popup type :{0}", type);
        return nullptr;
    }
    PopupBase& created = tmpl->build(*popupContainer);
    created.OnInit(*this);
    dicPopup[type] = created;
    return &created;
}

PopupBase* UIManager::ShowPopup(const std::string& type) {
    PopupBase* popup = GetOrCreatePopup(type);
    if (popup) popup->OnShow();
    return popup;
}

// Goes through creation as well, so hiding a type that does not exist yet builds it and leaves it
// hidden.
PopupBase* UIManager::HidePopup(const std::string& type) {
    PopupBase* popup = GetOrCreatePopup(type);
    if (popup) popup->OnHide();
    return popup;
}

void UIManager::ShowCurrentScreen() {
    if (ScreenBase* s = lastScreen.get()) s->OnShow();
}

// lastScreen is kept, which lets ShowCurrentScreen bring the same screen back.
void UIManager::HideCurrentScreen() {
    if (ScreenBase* s = lastScreen.get()) s->OnHide();
}

void UIManager::UseCamera(bool perspective) {
    UISystem& ui = UISystem::Of(world());
    // The two flags are set as opposites, so one camera is active at a time, even when there is no
    // canvas to attach it to.
    ui.perspectiveCamera().active = perspective;
    ui.orthographicCamera().active = !perspective;
    if (Canvas* c = canvas.get()) {
        c->renderMode = Canvas::RenderMode::ScreenSpaceCamera;
        c->worldCamera = perspective ? &ui.perspectiveCamera() : &ui.orthographicCamera();
    }
}

void UIManager::ShowPerspectiveCamera() {
    UseCamera(true);
}

void UIManager::ShowOrthographicCamera() {
    UseCamera(false);
}

bool UIManager::IsPerspectiveCamera() const {
    const Canvas* c = canvas.get();
    return c && c->worldCamera && !c->worldCamera->orthographic;
}

void UIManager::EnterLobby() {
    // Counted before the event, so listeners already see the new entry.
    ++entries_;
    onLobbyEntry.Invoke();
}

// An object inside a shown popup is never covered, whatever else is open. With popups A and B
// shown and the object in B, A sets shown to true but B still returns false, so the order of the
// map does not matter.
bool UIManager::CoveredByPopup(const GameObject& object) const {
    bool shown = false;
    for (const auto& [name, popup] : dicPopup) {
        const PopupBase* p = popup.get();
        if (!p || !p->IsShown()) continue;
        if (object.transform().IsChildOf(p->transform())) return false;
        shown = true;
    }
    return shown;
}

}  // namespace kestrel
