/*
 * Every edit goes through SetText, which cuts the text to kMaxBytes and, only when the result
 * differs, redraws the label and then tells the listeners.
 */
#include "tutorial/NameInput.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

namespace kestrel {

void NameInput::SetText(const std::string& text) {
    std::string next = text.substr(0, kMaxBytes);
    if (next == text_) return;
    text_ = std::move(next);
    Redraw();
    onValueChanged.Invoke(text_);
}

void NameInput::Append(const std::string& utf8) {
    SetText(text_ + utf8);
}

void NameInput::Backspace() {
    if (text_.empty()) return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that a whole character goes: for C3
    // A9, cut moves from A9 to C3.
    std::size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    SetText(text_.substr(0, cut));
}

NameInput* NameInput::Focused(World& world) {
    NameInput* field = world.FindObjectOfType<NameInput>();
    // An inactive field counts as no focus.
    return field && field->gameObject().activeInHierarchy() ? field : nullptr;
}

void NameInput::Redraw() {
    Text* text = label.get();
    if (!text) return;
    if (text_.empty()) {
        text->SetText("<color=#FFFFFF80>" + placeholder + "</color>");
    } else {
        text->SetText(RichText::Escape(text_));  // drawn as typed, never as a tag
    }
}

}  // namespace kestrel
