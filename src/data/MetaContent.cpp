/*
 * Lists the lobby's content files, each with a function that checks it. A check loads its file
 * from the given directory, does the preparation that table needs, validates it and returns a
 * short summary. The summary is built last, so it appears only once validation has returned.
 * Loaded tables are local to their check and nothing is shared between entries.
 */
#include "data/MetaContent.h"

#include "data/BoxConfigs.h"
#include "data/ContentLoader.h"
#include "data/LeagueConfigs.h"
#include "data/MasteryConfigs.h"
#include "data/RewardBattleConfig.h"
#include "data/ShopConfigs.h"

#include <fmt/format.h>

namespace kestrel {
namespace {

// Shared by the box and shop checks so that both prepare and validate the boxes in the same order.
BoxConfigs LoadBoxes(const ContentLoader& loader) {
    auto boxes = loader.Load<BoxConfigs>("boxes.json");
    boxes.OnInit();
    boxes.Validate("boxes.json");
    return boxes;
}

}  // namespace

std::vector<ContentCheck::Table> MetaContent::Tables() {
    return {
        {"boxes.json",
         [](const std::filesystem::path& dir) {
             auto boxes = LoadBoxes(ContentLoader(dir));
             return fmt::format("{0} boxes", boxes.boxDataArray.size());
         }},
        {"leagues.json",
         [](const std::filesystem::path& dir) {
             auto leagues = ContentLoader(dir).Load<LeagueConfigs>("leagues.json");
             leagues.Validate("leagues.json");
             return fmt::format("{0} leagues", leagues.leagueConfigs.size());
         }},
        {"mastery.json",
         [](const std::filesystem::path& dir) {
             auto mastery = ContentLoader(dir).Load<MasteryConfigs>("mastery.json");
             try {
                 mastery.FillFromText(mastery.checkPointsTextAsset);
             } catch (const json::JsonError& e) {
                 // The fill converts a nested part of the document, so the error's path does not
                 // start at the root; the file name and prefix are added here.
                 throw ContentError("mastery.json", "checkPointsTextAsset." + e.path(), e.detail());
             }
             // Runs after the fill because it copies the lists into the lookup; Validate then
             // reads the filled lists.
             mastery.OnInit();
             mastery.Validate("mastery.json");
             return fmt::format("{0} hero tracks", mastery.masteryCheckPoints.size());
         }},
        {"shop.json",
         [](const std::filesystem::path& dir) {
             ContentLoader loader(dir);
             // The shop is validated against the boxes, so a fault in boxes.json can fail this
             // check too.
             auto boxes = LoadBoxes(loader);
             auto shop = loader.Load<ShopConfigs>("shop.json");
             shop.OnInit();
             shop.Validate("shop.json", boxes);
             return std::string("shop offers checked against the boxes");
         }},
        {"rewards.json",
         [](const std::filesystem::path& dir) {
             auto rewards = ContentLoader(dir).Load<RewardBattleConfig>("rewards.json");
             rewards.Validate("rewards.json");
             return fmt::format("{0} hero reward tables", rewards.rewardConfigs.size());
         }},
    };
}

}  // namespace kestrel
