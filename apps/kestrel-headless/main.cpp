// kestrel-headless: the game client without a window.
#include "battle/GameSceneMap.h"
#include "character/HeroTemplateConfigs.h"
#include "data/HeroContent.h"
#include "data/MetaContent.h"
#include "foundation/ContentCheck.h"
#include "foundation/ContentFiles.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <string>

namespace {

// Every table the client reads, lowest layer first.
std::vector<kestrel::ContentCheck::Table> ClientTables() {
    using kestrel::ContentCheck;
    std::vector<ContentCheck::Table> tables = ContentCheck::FoundationTables();
    for (auto& t : kestrel::HeroContent::Tables()) tables.push_back(std::move(t));
    for (auto& t : kestrel::MetaContent::Tables()) tables.push_back(std::move(t));
    tables.push_back({kestrel::HeroTemplateConfigs::kFile, [](const std::filesystem::path& dir) {
                          auto templates = kestrel::HeroTemplateConfigs::Load(dir);
                          return fmt::format("{0} hero templates", templates.heroes.size());
                      }});
    tables.push_back({kestrel::GameSceneMap::kFile, [](const std::filesystem::path& dir) {
                          auto map = kestrel::GameSceneMap::Load(dir);
                          return fmt::format("{0} x {1} units, {2} buildings, {3} houses, {4} bushes, {5} start points, {6} item lands",
                                             map.width, map.depth, map.buildings.size(), map.houses.size(),
                                             map.bushes.size(), map.startPoints.size(), map.itemLands.size());
                      }});
    return tables;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Kestrel game client without a window: content checks (battles come later)", "kestrel-headless"};
    app.set_version_flag("--version", std::string("kestrel-headless ") + KESTREL_VERSION);

    std::string contentDir;
    app.add_option("--content", contentDir,
                   "Content folder (default: $KESTREL_CONTENT_DIR, else the source tree's content/)")
        ->type_name("DIR");

    CLI::App* check = app.add_subcommand("check", "Load and validate every content table and print a summary");
    app.require_subcommand(1);

    CLI11_PARSE(app, argc, argv);

    const auto dir = kestrel::ContentFiles::ResolveDir(contentDir.empty() ? std::nullopt
                                                                           : std::optional<std::string>(contentDir));
    if (check->parsed()) {
        std::cout << "content: " << dir.string() << "\n";
        int failures = kestrel::ContentCheck::Run(ClientTables(), dir, std::cout, std::cerr);
        if (failures > 0) {
            std::cerr << failures << (failures == 1 ? " table" : " tables") << " failed\n";
            return 1;
        }
        return 0;
    }
    return 0;
}
