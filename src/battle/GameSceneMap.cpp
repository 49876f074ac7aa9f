/*
 * Turns the battle map's JSON into a checked GameSceneMap, or throws a ContentError naming the
 * file and, where it can, the field. Load reads the file and passes it to FromDocument, which
 * checks member names before conversion and values after it, through Validate. A map returned from
 * either function has therefore passed all three steps.
 */
#include "battle/GameSceneMap.h"

#include "foundation/ContentError.h"
#include "foundation/ContentFiles.h"

#include <cmath>

namespace kestrel {

GameSceneMap GameSceneMap::Load(const std::filesystem::path& dir, const std::string& file) {
    return FromDocument(ContentFiles::ReadJson(dir, file), file);
}

// The order matters: the misspelt and missing names are looked for in the raw JSON, because after
// conversion a misspelt optional member would just look like its default value.
GameSceneMap GameSceneMap::FromDocument(const nlohmann::json& document, const std::string& file) {
    if (!document.is_object()) throw ContentError(file, "", "must be an object");
    GameSceneMap defaults;
    // One sample entry goes into each of these lists so that the serialised defaults hold an
    // element whose member names can be compared with the document's.
    defaults.buildings.emplace_back();
    defaults.houses.emplace_back();
    defaults.itemLands.push_back(Land{0, {Point{}}});
    const nlohmann::json known = defaults;
    ContentFiles::RejectUnknownMembers(document, known, file);
    // Buildings and bushes are both Blocks, so the one sample building serves for both lists. A
    // list that is absent or not an array is passed over here, as it has no entries to walk.
    for (const char* list : {"buildings", "bushes"}) {
        if (!document.contains(list) || !document[list].is_array()) continue;
        for (std::size_t i = 0; i < document[list].size(); ++i) {
            ContentFiles::RejectUnknownMembers(document[list][i], known["buildings"][0], file,
                                               std::string(list) + "[" + std::to_string(i) + "]");
        }
    }
    if (document.contains("houses") && document["houses"].is_array()) {
        for (std::size_t i = 0; i < document["houses"].size(); ++i) {
            ContentFiles::RejectUnknownMembers(document["houses"][i], known["houses"][0], file,
                                               "houses[" + std::to_string(i) + "]");
        }
    }
    ContentFiles::RequireMembers(document, {"startPoints", "itemLands"}, file);
    GameSceneMap map = ContentFiles::Read<GameSceneMap>(document, file);
    map.Validate(file);
    return map;
}

void GameSceneMap::Validate(const std::string& file) const {
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes; the other
    // size checks here do the same.
    if (!(width > 0) || !(depth > 0)) throw ContentError(file, "width", "the block needs a positive size");
    // The block is centred on the origin, so a width of 140 allows x from -70 to 70, edges
    // included. Only the given point is tested: a building near the edge may reach beyond it.
    auto inside = [&](float x, float z) { return std::abs(x) <= width / 2 && std::abs(z) <= depth / 2; };
    auto checkBlocks = [&](const std::vector<Block>& blocks, const char* list) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const Block& b = blocks[i];
            const std::string at = std::string(list) + "[" + std::to_string(i) + "]";
            if (!(b.width > 0) || !(b.depth > 0) || !(b.height > 0)) throw ContentError(file, at, "needs a positive size");
            if (!inside(b.x, b.z)) throw ContentError(file, at, "stands outside the block");
        }
    };
    checkBlocks(buildings, "buildings");
    checkBlocks(bushes, "bushes");
    for (std::size_t i = 0; i < houses.size(); ++i) {
        const House& h = houses[i];
        const std::string at = "houses[" + std::to_string(i) + "]";
        if (!(h.width > 0) || !(h.depth > 0) || !(h.height > 0)) throw ContentError(file, at, "needs a positive size");
        if (!inside(h.x, h.z)) throw ContentError(file, at, "stands outside the block");
        if (h.door != "south" && h.door != "north" && h.door != "east" && h.door != "west") {
            throw ContentError(file, at + ".door", "must be south, north, east or west, not \"" + h.door + "\"");
        }
        // A south or north door sits in a wall that runs along x, so the house's width limits it;
        // for east and west it is the depth.
        const float side = (h.door == "south" || h.door == "north") ? h.width : h.depth;
        // More than half a metre of wall must remain on each side of the centred gap. In a 10 m
        // wall a 3 m door leaves 3.5 m each side, while a 9 m door is refused.
        if (!(h.doorWidth > 0) || h.doorWidth >= side - 1) throw ContentError(file, at + ".doorWidth", "does not fit its wall");
    }
    if (startPoints.empty()) throw ContentError(file, "startPoints", "the map needs start points");
    for (std::size_t i = 0; i < startPoints.size(); ++i) {
        if (!inside(startPoints[i].x, startPoints[i].z)) {
            throw ContentError(file, "startPoints[" + std::to_string(i) + "]", "lies outside the block");
        }
    }
    for (std::size_t i = 0; i < itemLands.size(); ++i) {
        const std::string at = "itemLands[" + std::to_string(i) + "]";
        if (itemLands[i].slots.empty()) throw ContentError(file, at + ".slots", "a land needs slots");
        if (itemLands[i].landId < 0 || itemLands[i].landId > 255) throw ContentError(file, at + ".landId", "must fit a byte");
        for (std::size_t k = 0; k < itemLands[i].slots.size(); ++k) {
            const Point& p = itemLands[i].slots[k];
            if (!inside(p.x, p.z)) throw ContentError(file, at + ".slots[" + std::to_string(k) + "]", "lies outside the block");
        }
    }
}

}  // namespace kestrel
