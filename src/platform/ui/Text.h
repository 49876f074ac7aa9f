#pragma once
// A text label. With richText on, colour tags in the text split it into coloured runs
// (RichText); the renderer draws runs() one after the other.
#include "platform/ui/Graphic.h"
#include "platform/ui/TextRun.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    float fontSize = 24;
    Alignment alignment = Alignment::MiddleCenter;
    bool richText = true;
    // A dark edge around the glyphs keeps a label readable on any background; width in the
    // label's own units (0: none). The edge fades with the label.
    Color outlineColor{0, 0, 0, 1};
    float outlineWidth = 0;

    // The text in coloured runs, from the label's current colour.
    std::vector<TextRun> runs() const;
    // What is read on screen: the text without its colour tags.
    std::string plainText() const;

private:
    std::string text_;
};

}  // namespace kestrel
