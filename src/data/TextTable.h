#pragma once
// Name -> text rows in the order they were added (the hero screen shows them in that order).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class TextTable {
public:
    using Row = std::pair<std::string, std::string>;

    // Adds a row, or replaces the text of an existing one in place.
    void Set(const std::string& name, std::string text) {
        for (Row& row : rows_) {
            if (row.first == name) {
                row.second = std::move(text);
                return;
            }
        }
        rows_.emplace_back(name, std::move(text));
    }

    const std::string* Find(const std::string& name) const {
        for (const Row& row : rows_) {
            if (row.first == name) return &row.second;
        }
        return nullptr;
    }
    bool Contains(const std::string& name) const { return Find(name) != nullptr; }

    const std::vector<Row>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    friend bool operator==(const TextTable&, const TextTable&) = default;

private:
    std::vector<Row> rows_;
};

}  // namespace kestrel
