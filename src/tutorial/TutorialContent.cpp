/*
 * Reads the hero choice from JSON and keeps it as a service of the world. Load turns a folder into
 * a checked list, Set stores it, and Of reads it back with all heroes as its fallback. A faulty
 * file throws instead of falling back, so the caller decides what happens then.
 */
#include "tutorial/TutorialContent.h"

#include "foundation/EnumNames.h"
#include "platform/core/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kestrel {

namespace {
std::vector<HeroType> AllHeroes() {
    return {HeroType::Tom,  HeroType::Jenny,  HeroType::Guzo,  HeroType::Jubas,
            HeroType::Copo, HeroType::Chaipa, HeroType::Poker, HeroType::Chihiron};
}
}  // namespace

TutorialContent TutorialContent::Load(const std::filesystem::path& dir) {
    TutorialContent content;
    const std::filesystem::path file = dir / "tutorial.json";
    std::ifstream in(file);
    if (!in) {
        content.heroChoice = AllHeroes();
        return content;
    }
    auto fail = [&file](const std::string& what) {
        return std::runtime_error(file.string() + ": heroChoice: " + what);
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    const auto list = j.find("heroChoice");
    if (list == j.end() || !list->is_array() || list->empty())
        throw fail("a list of one hero or more is needed");
    for (const nlohmann::json& name : *list) {
        // The type is tested first because get<std::string> throws on anything but a string. An
        // entry 7 ends as "7 is not a hero", and a second "Tom" as "Tom is listed twice".
        const auto hero = name.is_string() ? TryParse<HeroType>(name.get<std::string>()) : std::nullopt;
        if (!hero || *hero == HeroType::None) throw fail(name.dump() + " is not a hero");
        if (std::find(content.heroChoice.begin(), content.heroChoice.end(), *hero) !=
            content.heroChoice.end())
            throw fail(name.get<std::string>() + " is listed twice");
        content.heroChoice.push_back(*hero);
    }
    return content;
}

const TutorialContent& TutorialContent::Of(World& world) {
    if (auto* set = world.GetService<TutorialContent>()) return *set;
    // Built once and shared by every world without a list of its own, so the returned reference
    // stays valid.
    static const TutorialContent all{AllHeroes()};
    return all;
}

void TutorialContent::Set(World& world, TutorialContent content) {
    world.GetOrAddService<TutorialContent>() = std::move(content);
}

}  // namespace kestrel
