// kestrel-headless: the game client without a window.
#include "foundation/ContentCheck.h"
#include "foundation/ContentFiles.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <string>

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
        int failures = kestrel::ContentCheck::Run(kestrel::ContentCheck::FoundationTables(), dir, std::cout, std::cerr);
        if (failures > 0) {
            std::cerr << failures << (failures == 1 ? " table" : " tables") << " failed\n";
            return 1;
        }
        return 0;
    }
    return 0;
}
