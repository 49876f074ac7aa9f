#pragma once
// The lobby's screens and popups. Screens and popups are built lazily from templates (named
// builders) the first time they are asked for and kept for the life of the scene; exactly one
// screen is current after the first ShowScreen, and there is no back stack. The lobby canvas is
// drawn through one of the world's two UI cameras, which the screens switch between.
//
// Type names are class names (TypeName<T>()); the first template of a name wins. Asking for a
// type without a template logs "Missing screen type :{0}" (or "Missing popup type :{0}") and
// returns null; a screen asked for that way leaves the current screen as it was.
#include "foundation/SingletonComponent.h"
#include "foundation/TypeName.h"
#include "lobby/framework/PopupBase.h"
#include "lobby/framework/PopupScreenData.h"
#include "lobby/framework/ScreenBase.h"
#include "platform/base/Event.h"
#include "platform/core/Ref.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrel {

class Canvas;
class RectTransform;

class UIManager : public SingletonComponent<UIManager> {
public:
    using ScreenBuilder = std::function<ScreenBase&(RectTransform& container)>;
    using PopupBuilder = std::function<PopupBase&(RectTransform& container)>;
    struct ScreenTemplate {
        std::string type;
        ScreenBuilder build;
    };
    struct PopupTemplate {
        std::string type;
        PopupBuilder build;
    };

    Ref<RectTransform> screenContainer;
    std::vector<ScreenTemplate> screenTemplates;
    Ref<ScreenBase> lastScreen;
    std::map<std::string, Ref<ScreenBase>> dicScreenClones;
    Ref<RectTransform> popupContainer;
    std::vector<PopupTemplate> popupTemplates;
    std::map<std::string, Ref<PopupBase>> dicPopup;
    Ref<Canvas> canvas;

    // Lobby entry, once loading has completed: the lobby's assembly subscribes the top bar,
    // the home screen and the battle result to it.
    Event<> onLobbyEntry;

    template <class T>
    void AddScreenTemplate(std::function<T&(RectTransform&)> build) {
        screenTemplates.push_back(
            {TypeName<T>(), [build](RectTransform& c) -> ScreenBase& { return build(c); }});
    }
    template <class T>
    void AddPopupTemplate(std::function<T&(RectTransform&)> build) {
        popupTemplates.push_back(
            {TypeName<T>(), [build](RectTransform& c) -> PopupBase& { return build(c); }});
    }

    template <class T>
    T* ShowScreen() {
        return dynamic_cast<T*>(ShowScreen(TypeName<T>()));
    }
    template <class T>
    T* GetScreen() const {
        return dynamic_cast<T*>(GetScreen(TypeName<T>()));
    }
    template <class T>
    T* ShowPopup() {
        return dynamic_cast<T*>(ShowPopup(TypeName<T>()));
    }
    template <class T>
    T* HidePopup() {
        return dynamic_cast<T*>(HidePopup(TypeName<T>()));
    }
    // Created popup of that type, or null (never creates one).
    template <class T>
    T* FindPopup() const {
        return dynamic_cast<T*>(FindPopup(TypeName<T>()));
    }

    // Shows the popup of that type carrying `data` (a PopupScreenData over screens and D), when
    // this lobby has one; null otherwise, and nothing is logged. For screens that hand their
    // data to another library's popup (a bought or won box to the box-opening popup).
    template <class D>
    PopupScreenData<ScreenBase, D>* ShowDataPopup(const std::string& type, D data) {
        if (!FindPopupTemplate(type)) return nullptr;
        auto* popup = dynamic_cast<PopupScreenData<ScreenBase, D>*>(ShowPopup(type));
        if (popup) popup->SetData(std::move(data));
        return popup;
    }

    ScreenBase* ShowScreen(const std::string& type);
    ScreenBase* GetScreen(const std::string& type) const;
    PopupBase* ShowPopup(const std::string& type);
    PopupBase* HidePopup(const std::string& type);
    PopupBase* FindPopup(const std::string& type) const;
    const ScreenTemplate* FindScreenTemplate(const std::string& type) const;
    const PopupTemplate* FindPopupTemplate(const std::string& type) const;

    ScreenBase* GetCurrentScreen() const { return lastScreen.get(); }
    // True when a popup is shown that does not hold `object` (which is then covered by it).
    bool CoveredByPopup(const GameObject& object) const;
    void ShowCurrentScreen();
    void HideCurrentScreen();

    void ShowPerspectiveCamera();
    void ShowOrthographicCamera();
    bool IsPerspectiveCamera() const;

    // Raises onLobbyEntry; counts the entries.
    void EnterLobby();
    int lobbyEntries() const { return entries_; }

    // Canvas scaling: a screen shorter than the reference resolution matches height.
    void Initiate() override;

private:
    PopupBase* GetOrCreatePopup(const std::string& type);
    void UseCamera(bool perspective);
    int entries_ = 0;
};

}  // namespace kestrel
