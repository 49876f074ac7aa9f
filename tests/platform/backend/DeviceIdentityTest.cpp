/*
 * Checks that a folder yields one 64-character identity, kept in a file with mode 0600, read back
 * unchanged by a later call and different from that of another folder. A file that holds no usable
 * identity makes the call fail and keeps its content.
 */
#include "platform/backend/DeviceIdentity.h"
#include "support/TempDir.h"

#include "platform/base/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace kestrel::test {

namespace {
// A fresh folder of this test's own, removed with it.
struct Folder : TempDir {
    Folder() : TempDir("kestrel-device") {}
};
}  // namespace

TEST(DeviceIdentity, MadeOnceOwnerOnlyAndStable) {
    Folder folder;
    auto id = DeviceIdentity::LoadOrCreate(folder.path);
    // An assertion that ends the test, because the next line dereferences the result.
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 64u);
    struct stat info {};
    ASSERT_EQ(::stat((folder.path / DeviceIdentity::kFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(DeviceIdentity::LoadOrCreate(folder.path), id);

    Folder other;
    EXPECT_NE(DeviceIdentity::LoadOrCreate(other.path), id);
}

TEST(DeviceIdentity, DamagedFileIsNotReplaced) {
    Folder folder;
    { std::ofstream(folder.path / DeviceIdentity::kFileName) << "short\n"; }
    LogCapture log;
    EXPECT_FALSE(DeviceIdentity::LoadOrCreate(folder.path));
    EXPECT_TRUE(log.Contains("unreadable"));
    std::ifstream in(folder.path / DeviceIdentity::kFileName);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "short");
}

}  // namespace kestrel::test
