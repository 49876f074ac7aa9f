/*
 * Builds the end-of-battle panel and switches it between hidden and shown. The widgets are created
 * once and stay in place: Show fills in the texts and opens the CanvasGroup, Hide closes it, and
 * the group's alpha is the only record of which state holds. The two buttons go through PlayAgain
 * and Quit, the same methods other code may call, and these raise the public events only while the
 * panel is up.
 */
#include "presentation/BattleResultPanel.h"

#include "foundation/EnumNames.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <fmt/format.h>

namespace kestrel {

namespace {

// Anchors and pivot all sit at the centre, so `at` is the offset from the parent's middle to the
// child's middle, and with no distance between the anchors the size delta is the whole size.
RectTransform& Centered(RectTransform& parent, const std::string& name, glm::vec2 at, glm::vec2 size) {
    RectTransform& rt = parent.CreateChild(name);
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetAnchoredPosition(at);
    rt.SetSizeDelta(size);
    return rt;
}

Text& Label(RectTransform& rt, const std::string& text, float size, Color color) {
    Text& label = rt.gameObject().AddComponent<Text>();
    label.SetText(text);
    label.fontSize = size;
    label.SetColor(color);
    // The caption lies over the button's image; it must let the pointer through for presses to
    // land on the button.
    label.raycastTarget = false;
    return label;
}

Button& MakeButton(RectTransform& parent, const std::string& name, const std::string& caption, glm::vec2 at,
                   Color color) {
    RectTransform& rt = Centered(parent, name, at, {340, 90});
    Image& image = rt.gameObject().AddComponent<Image>();
    image.SetColor(color);
    RectTransform& textRt = rt.CreateChild("Text");
    // Stretched to all four corners with no margins, so the caption's area follows the button's
    // size.
    textRt.SetAnchors({0, 0}, {1, 1});
    textRt.SetOffsetMin({0, 0});
    textRt.SetOffsetMax({0, 0});
    Label(textRt, caption, 30, Color::White());
    return rt.gameObject().AddComponent<Button>();
}

}  // namespace

BattleResultPanel& BattleResultPanel::Build(World& world) {
    GameObject& root = world.CreateObject("UIResult");
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = kSortingOrder;
    root.AddComponent<GraphicRaycaster>();
    RectTransform& rootRt = RectTransform::Of(root);
    CanvasGroup& group = root.AddComponent<CanvasGroup>();

    RectTransform& dim = rootRt.CreateChild("Dim");
    dim.SetAnchors({0, 0}, {1, 1});
    dim.SetOffsetMin({0, 0});
    dim.SetOffsetMax({0, 0});
    Image& shade = dim.gameObject().AddComponent<Image>();
    shade.SetColor(Color{0, 0, 0, 0.5f});  // takes the presses meant for the battle under it

    RectTransform& panel = Centered(rootRt, "Panel", {0, 0}, {760, 460});
    panel.gameObject().AddComponent<Image>().SetColor(Color{0.08f, 0.10f, 0.16f, 0.92f});
    Text& title = Label(Centered(panel, "Title", {0, 130}, {700, 110}), "", 84, Color::White());
    Text& detail =
        Label(Centered(panel, "Detail", {0, 30}, {700, 60}), "", 34, Color{0.85f, 0.88f, 0.95f, 1});
    Button& again =
        MakeButton(panel, "BtnPlayAgain", "Play again  [Enter]", {-185, -130}, Color{0.20f, 0.62f, 0.30f, 1});
    Button& quit = MakeButton(panel, "BtnQuit", "Quit", {185, -130}, Color{0.55f, 0.22f, 0.22f, 1});

    BattleResultPanel& result = root.AddComponent<BattleResultPanel>();
    result.group = group;
    result.txtTitle = title;
    result.txtDetail = detail;
    // The handlers hold a Ref and test it, so a press that arrives after the panel is gone does
    // nothing.
    Ref<BattleResultPanel> self(&result);
    again.onClick.Add([self] {
        if (self) self->PlayAgain();
    });
    quit.onClick.Add([self] {
        if (self) self->Quit();
    });
    // Has to come after the group is assigned: Hide works through it and would otherwise leave the
    // new panel showing.
    result.Hide();
    return result;
}

void BattleResultPanel::ShowDefeat(int rank, const std::string& killerName) {
    std::string detail = fmt::format("Rank #{0}", rank);
    // The name goes into rich text, so it is escaped to keep markup characters in it from being
    // read as tags. Rank 3 with an empty name gives just "Rank #3".
    if (!killerName.empty()) detail += fmt::format(" - defeated by {0}", RichText::Escape(killerName));
    Show(false, "Defeat", std::move(detail));
}

void BattleResultPanel::ShowVictory(HeroType hero) {
    Show(true, "Victory!", fmt::format("{0} is the last one standing", ToString(hero)));
}

// Each reference is tested by itself, so a missing text does not keep the panel from opening.
void BattleResultPanel::Show(bool victory, std::string title, std::string detail) {
    victory_ = victory;
    if (Text* text = txtTitle.get()) {
        text->SetText(std::move(title));
        text->SetColor(victory ? Color{1, 0.85f, 0.25f, 1} : Color{0.95f, 0.35f, 0.30f, 1});
    }
    if (Text* text = txtDetail.get()) text->SetText(std::move(detail));
    if (CanvasGroup* g = group.get()) {
        g->SetAlpha(1);
        g->blocksRaycasts = true;
        g->interactable = true;
    }
    // The battle may have switched input off at its end; the panel's buttons need it.
    UISystem::Of(world()).SetInputEnabled(true);
}

// The texts and victory_ keep their last values, so IsVictory still tells the last result after
// hiding.
void BattleResultPanel::Hide() {
    if (CanvasGroup* g = group.get()) {
        g->SetAlpha(0);
        g->blocksRaycasts = false;
        g->interactable = false;
    }
}

// A panel without its group counts as hidden, which also makes PlayAgain and Quit refuse.
bool BattleResultPanel::IsShown() const {
    const CanvasGroup* g = group.get();
    return g && g->alpha() > 0;
}

std::string BattleResultPanel::Title() const {
    return txtTitle ? txtTitle->plainText() : std::string();
}

std::string BattleResultPanel::Detail() const {
    return txtDetail ? txtDetail->plainText() : std::string();
}

// The result tells whether the event was raised. The panel does not hide itself here; that is left
// to whoever handles the event.
bool BattleResultPanel::PlayAgain() {
    if (!IsShown()) return false;
    OnPlayAgain.Invoke();
    return true;
}

bool BattleResultPanel::Quit() {
    if (!IsShown()) return false;
    OnQuit.Invoke();
    return true;
}

}  // namespace kestrel
