#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrel::test {

// A fresh folder removed with the test.
struct StoreTestFolder {
    std::filesystem::path path;
    StoreTestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-store-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~StoreTestFolder() { std::filesystem::remove_all(path); }
};

}  // namespace kestrel::test
