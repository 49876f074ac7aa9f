#include "tutorial/UIChooseHeroTutorial.h"

#include "foundation/EnumNames.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIKit.h"

namespace kestrel {

namespace {
constexpr Color kEffect{0.95f, 0.7f, 0.2f, 1};
constexpr Color kEffectOff{0.35f, 0.3f, 0.2f, 1};

void Release(UIChooseHeroTutorial::ButtonConfig& config) {
    if (Image* effect = config.uiEffectButton.get()) effect->SetColor(kEffect);
    if (GameObject* marker = config.objButtonSelected.get()) marker->SetActive(false);
    if (Button* button = config.button.get()) button->interactable = true;
}
}  // namespace

UIChooseHeroTutorial& UIChooseHeroTutorial::Build(RectTransform& parent) {
    using namespace UIKit;
    RectTransform& root = Stretch(parent, "ChooseHero");
    AddImage(Stretch(root, "Background"), Color{0.08f, 0.11f, 0.2f, 1});
    AddText(Child(root, "Title", {0.5f, 1}, {0, -50}, {1400, 90}), "Choose your hero", 64,
            Color{1.0f, 0.82f, 0.25f, 1});
    UIChooseHeroTutorial& panel = root.gameObject().AddComponent<UIChooseHeroTutorial>();
    int index = 0;
    for (HeroType hero : kHeroes) {
        const int column = index % 4, row = index / 4;
        RectTransform& rt = Child(root, "Hero" + std::string(ToString(hero)), {0.5f, 0.5f},
                                  {-510.0f + column * 340.0f, 150.0f - row * 280.0f}, {300, 240});
        Button& button = AddButton(rt, ToString(hero), kEffect, 40);
        RectTransform& markerRt = Child(rt, "Selected", {0.5f, 0}, {0, 10}, {260, 16});
        AddImage(markerRt, Color{0.2f, 0.9f, 0.35f, 1}, "", false);
        ButtonConfig config;
        config.buttonIndex = index;
        config.button = button;
        config.heroType = hero;
        config.objButtonSelected = markerRt.gameObject().ref();
        config.uiEffectButton = Ref<Image>(rt.gameObject().GetComponent<Image>());
        panel.chooseButtons.push_back(config);
        Ref<UIChooseHeroTutorial> self(&panel);
        button.onClick.Add([self, index] {
            if (self) self->OnClickButton(index);
        });
        ++index;
    }
    Button& confirm = AddButton(Child(root, "BtnConfirm", {0.5f, 0}, {0, 60}, {420, 110}), "Start training",
                                Color{0.2f, 0.62f, 0.3f, 1}, 44);
    panel.btnConfirm = confirm;
    Ref<UIChooseHeroTutorial> self(&panel);
    confirm.onClick.Add([self] {
        if (self) self->OnClickSeclected();
    });
    for (ButtonConfig& config : panel.chooseButtons) Release(config);
    return panel;
}

void UIChooseHeroTutorial::Start() {
    buttonIndex = -1;
    for (ButtonConfig& config : chooseButtons) Release(config);
}

void UIChooseHeroTutorial::OnClickButton(int index) {
    for (ButtonConfig& config : chooseButtons)
        if (config.buttonIndex == buttonIndex) Release(config);
    buttonIndex = -1;
    for (ButtonConfig& config : chooseButtons) {
        if (config.buttonIndex != index) continue;
        buttonIndex = index;
        if (Image* effect = config.uiEffectButton.get()) effect->SetColor(kEffectOff);
        if (GameObject* marker = config.objButtonSelected.get()) marker->SetActive(true);
        if (Button* button = config.button.get()) button->interactable = false;
    }
}

HeroType UIChooseHeroTutorial::Selected() const {
    for (const ButtonConfig& config : chooseButtons)
        if (config.buttonIndex == buttonIndex) return config.heroType;
    return HeroType::None;
}

void UIChooseHeroTutorial::OnClickSeclected() {
    const HeroType hero = Selected();
    if (hero != HeroType::None) OnClickSelectedHandle.Invoke(hero);
}

}  // namespace kestrel
