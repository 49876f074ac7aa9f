/*
 * Runs a list of table checks and reports each outcome as one line, counting the failures. Each
 * check is a closure that loads its table through the same Load the program offers, so loading
 * without an exception is the test, and the returned string only describes what was loaded.
 */
#include "foundation/ContentCheck.h"

#include "foundation/ContentError.h"
#include "foundation/ImageConfigs.h"
#include "foundation/KestrelConfig.h"

#include <exception>
#include <fmt/format.h>

namespace kestrel {

std::vector<ContentCheck::Table> ContentCheck::FoundationTables() {
    return {
        {KestrelConfig::kFile,
         [](const std::filesystem::path& dir) {
             KestrelConfig config = KestrelConfig::Load(dir);
             return fmt::format("bots per league: {0} leagues, {1} names", config.botsArray.size(),
                                config.botNameArray.size());
         }},
        {ImageConfigs::kFile,
         [](const std::filesystem::path& dir) {
             ImageConfigs images = ImageConfigs::Load(dir);
             return fmt::format("{0} images, {1} health pieces per bar, {2} flags, {3} heroes", images.dic().size(),
                                images.playerHealthImages.size(), images.flagsImage.size(), images.heroImages.size());
         }},
    };
}

int ContentCheck::Run(const std::vector<Table>& tables, const std::filesystem::path& dir, std::ostream& out,
                      std::ostream& err) {
    int failures = 0;
    for (const Table& table : tables) {
        try {
            // The check finishes before anything is printed, so a table that throws never leaves a
            // partial "ok" line.
            std::string summary = table.check(dir);
            out << table.file << ": ok (" << summary << ")\n";
        } catch (const ContentError& e) {
            // Caught ahead of std::exception, its base, because its text already starts with the
            // file name.
            err << e.what() << "\n";
            ++failures;
        } catch (const std::exception& e) {
            // Other exceptions don't know the table, so the file name is put in front here.
            err << table.file << ": " << e.what() << "\n";
            ++failures;
        }
    }
    return failures;
}

}  // namespace kestrel
