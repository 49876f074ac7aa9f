/*
 * Lays out the hero cards and the confirm button, and tracks which card is selected. A card's
 * click carries its index to OnClickButton, which restores the old card and highlights the new
 * one; confirm raises OnClickSelectedHandle with the hero, and its listeners decide what follows.
 * The selection lives in buttonIndex alone, -1 for none, and Release and Select bring a card's
 * look in line with it.
 */
#include "tutorial/UIChooseHeroTutorial.h"

#include "foundation/EnumNames.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIKit.h"

#include <algorithm>

namespace kestrel {

namespace {
constexpr Color kCard{0.16f, 0.22f, 0.38f, 1};
constexpr Color kEffect{0.95f, 0.7f, 0.2f, 0.55f};  // the glow inviting a tap
constexpr Color kEffectOff{0.95f, 0.7f, 0.2f, 0};

// The exact reverse of Select: whatever one sets, the other must set back, or a card keeps part of
// its highlight after another is chosen.
void Release(UIChooseHeroTutorial::ButtonConfig& config) {
    if (Image* effect = config.uiEffectButton.get()) effect->SetColor(kEffect);
    if (GameObject* marker = config.objButtonSelected.get()) marker->SetActive(false);
    if (Button* button = config.button.get()) button->interactable = true;
    if (RectTransform* picture = config.picture.get()) picture->transform().SetLocalScale(glm::vec3(1.0f));
}

void Select(UIChooseHeroTutorial::ButtonConfig& config) {
    if (Image* effect = config.uiEffectButton.get()) effect->SetColor(kEffectOff);
    if (GameObject* marker = config.objButtonSelected.get()) marker->SetActive(true);
    // With its button off, the selected card stays selected until another card is tapped.
    if (Button* button = config.button.get()) button->interactable = false;
    if (RectTransform* picture = config.picture.get())
        picture->transform().SetLocalScale(glm::vec3(UIChooseHeroTutorial::kHighlightScale));
}
}  // namespace

UIChooseHeroTutorial& UIChooseHeroTutorial::Build(RectTransform& parent, const std::vector<HeroType>& heroes,
                                                  const std::vector<std::string>& avatars) {
    using namespace UIKit;
    RectTransform& root = Stretch(parent, "ChooseHero");
    AddImage(Stretch(root, "Background"), Color{0.08f, 0.11f, 0.2f, 1});
    AddText(Child(root, "Title", {0.5f, 1}, {0, -50}, {1400, 90}), "Choose your hero", 64,
            Color{1.0f, 0.82f, 0.25f, 1});
    UIChooseHeroTutorial& panel = root.gameObject().AddComponent<UIChooseHeroTutorial>();
    // One row of up to five cards, centred; more go on further rows.
    const int perRow = std::min<int>(5, std::max<int>(1, static_cast<int>(heroes.size())));
    // Rounds up: 7 heroes at 5 per row give (7 + 4) / 5 = 2 rows. perRow is at least 1, so an
    // empty list gives 0 rows and no division by zero.
    const int rows = (static_cast<int>(heroes.size()) + perRow - 1) / perRow;
    int index = 0;
    for (HeroType hero : heroes) {
        const int column = index % perRow, row = index / perRow;
        // The last row may be shorter and is centred by its own count. With 7 heroes, row 1 holds
        // min(5, 7 - 5) = 2 cards, at x = -160 and 160.
        const int inRow = std::min(perRow, static_cast<int>(heroes.size()) - row * perRow);
        const float x = (column - (inRow - 1) / 2.0f) * 320.0f;
        // Rows spread evenly around y = 40, the first on top: two rows sit at 40 + 165 = 205 and
        // 40 - 165 = -125.
        const float y = 40.0f + ((rows - 1) / 2.0f - row) * 330.0f;
        const std::string name = ToString(hero);
        RectTransform& rt = Child(root, "Hero" + name, {0.5f, 0.5f}, {x, y}, {280, 310});
        // The selected frame behind the card, the glow over its edge.
        RectTransform& markerRt = Child(rt, "Selected", {0.5f, 0.5f}, {0, 0}, {304, 334});
        AddImage(markerRt, Color{0.3f, 1.0f, 0.45f, 1}, "", false);
        Button& button = AddButton(Stretch(rt, "Card"), "", kCard, 36);
        RectTransform& glow = Child(rt, "Glow", {0.5f, 0}, {0, 0}, {280, 12});
        Image& effect = AddImage(glow, kEffect, "", false);
        RectTransform& picture = Child(rt, "Picture", {0.5f, 1}, {0, -20}, {200, 200});
        // Hero type 1 uses slot 0. A type of 0 would wrap to a huge unsigned slot, fail the size
        // check and get the plain coloured picture.
        const std::size_t slot = static_cast<std::size_t>(hero) - 1;
        const std::string sprite = slot < avatars.size() ? avatars[slot] : std::string();
        AddImage(picture, sprite.empty() ? Color{0.3f, 0.36f, 0.55f, 1} : Color::White(), sprite, false)
            .preserveAspect = true;
        AddText(Child(rt, "Name", {0.5f, 0}, {0, 24}, {260, 56}), name, 40);
        ButtonConfig config;
        config.buttonIndex = index;
        config.button = button;
        config.heroType = hero;
        config.objButtonSelected = markerRt.gameObject().ref();
        config.uiEffectButton = effect;
        config.picture = picture;
        panel.chooseButtons.push_back(config);
        // The handler keeps the index, not a pointer to the config, since chooseButtons is still
        // growing and may move its elements. The Ref is tested before each use.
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

// Clears any selection made between Build and the first run of the component.
void UIChooseHeroTutorial::Start() {
    buttonIndex = -1;
    for (ButtonConfig& config : chooseButtons) Release(config);
}

void UIChooseHeroTutorial::OnClickButton(int index) {
    // The old card is found through the old buttonIndex, so this loop must run before the field is
    // reset. An index that matches no card leaves nothing selected.
    for (ButtonConfig& config : chooseButtons)
        if (config.buttonIndex == buttonIndex) Release(config);
    buttonIndex = -1;
    for (ButtonConfig& config : chooseButtons) {
        if (config.buttonIndex != index) continue;
        buttonIndex = index;
        Select(config);
    }
}

HeroType UIChooseHeroTutorial::Selected() const {
    for (const ButtonConfig& config : chooseButtons)
        if (config.buttonIndex == buttonIndex) return config.heroType;
    return HeroType::None;
}

void UIChooseHeroTutorial::OnClickSeclected() {
    const HeroType hero = Selected();
    // Confirming with nothing selected raises no event, so listeners are not handed None from
    // here.
    if (hero != HeroType::None) OnClickSelectedHandle.Invoke(hero);
}

}  // namespace kestrel
