/*
 * RichText splits a label into runs when richText is on; otherwise the text is one run, or none
 * when empty.
 */
#include "platform/ui/Text.h"

#include "platform/ui/RichText.h"

namespace kestrel {

std::vector<TextRun> Text::runs() const {
    if (!richText) {
        if (text_.empty()) return {};
        return {TextRun{text_, color(), false}};
    }
    return RichText::Parse(text_, color());
}

std::string Text::plainText() const { return richText ? RichText::StripTags(text_) : text_; }

}  // namespace kestrel
