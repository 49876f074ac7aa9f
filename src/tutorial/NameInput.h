#pragma once
// A one-line text field: what is typed (SetText, Append, Backspace), drawn in its label with
// the placeholder when empty. The window sends its typed text to the field that has focus.
#include "platform/base/Event.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace kestrel {

class Text;
class World;

class NameInput : public Component {
public:
    static constexpr std::size_t kMaxBytes = 64;  // far above the longest name: typing stops there

    Ref<Text> label;
    std::string placeholder = "Your name";
    Event<const std::string&> onValueChanged;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);
    void Append(const std::string& utf8);
    void Backspace();
    // The active field that takes typed text (null: none).
    static NameInput* Focused(World& world);

    void Start() override { Redraw(); }

private:
    void Redraw();
    std::string text_;
};

}  // namespace kestrel
