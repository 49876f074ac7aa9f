#pragma once
// Loads and validates content tables and prints one line per table.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kestrel {

class ContentCheck {
public:
    struct Table {
        std::string file;
        // Loads and validates the table in a folder; returns the summary after "ok";
        // throws ContentError (or any exception) when the table cannot be used.
        std::function<std::string(const std::filesystem::path& dir)> check;
    };

    // The tables of the foundation: the settings asset and the image table.
    static std::vector<Table> FoundationTables();

    // Checks every table (all of them, even after a failure): "file: ok (summary)" on
    // `out`, "file: field: problem" on `err`. Returns the number of failing tables.
    static int Run(const std::vector<Table>& tables, const std::filesystem::path& dir, std::ostream& out,
                   std::ostream& err);
};

}  // namespace kestrel
