/*
 * Derives a hero's template name from its type, as in Hero_Tom.
 */
#include "character/HeroTemplateConfig.h"

namespace kestrel {

std::string HeroTemplateConfig::TemplateName() const { return "Hero_" + ToString(heroType); }

}  // namespace kestrel
