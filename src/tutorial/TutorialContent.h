#pragma once
// The first run's authored content (content/tutorial.json): the heroes a new player may choose
// from. A folder without the file offers every hero.
#include "foundation/HeroType.h"

#include <filesystem>
#include <vector>

namespace kestrel {

class World;

struct TutorialContent {
    std::vector<HeroType> heroChoice;

    // Throws std::runtime_error naming the file and the field at fault.
    static TutorialContent Load(const std::filesystem::path& dir);
    // The world's (set by Tutorial::Install); every hero when none was set.
    static const TutorialContent& Of(World& world);
    static void Set(World& world, TutorialContent content);
};

}  // namespace kestrel
