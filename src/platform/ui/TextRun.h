#pragma once
// A stretch of text in one colour.
#include "platform/base/Color.h"

#include <string>

namespace kestrel {

struct TextRun {
    std::string text;
    Color color;
    bool tagged = false;  // coloured by a tag rather than by the label's colour

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

}  // namespace kestrel
