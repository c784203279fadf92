// Files that are no regular files, under the names the program reads: a
// FIFO would block the open until a writer came, /dev/zero never ends, a
// folder is no file, and /proc/self/pagemap passes for a regular file but
// reads on for hundreds of gigabytes. Each is treated as missing, at once.
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/cd_key.h"
#include "game/game_location.h"
#include "platform/file.h"
#include "support/bounded.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using velinfo::testing::ScopedEnv;
using velinfo::testing::TempDir;

struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class NonRegularFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(NonRegularFileTest, SystemRegIsNoRegistry)
{
    TempDir prefix;
    GetParam().make(prefix.path() / "system.reg");
    ScopedEnv env("WINEPREFIX", prefix.path().c_str());
    EXPECT_FALSE(velinfo::testing::WithinTime(5s, [] { return velinfo::FindGameLocation(); }));
}

TEST_P(NonRegularFileTest, KeyFileIsNoKey)
{
    for (const char* keyFile : {"nwncdkey.ini", "cdkey.ini"}) {
        TempDir folder;
        GetParam().make(folder.path() / keyFile);
        const wxString name = folder.path().string();
        EXPECT_FALSE(velinfo::testing::WithinTime(5s, [name] { return velinfo::ReadPublicKey(name); })) << keyFile;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NonRegularFileTest,
    ::testing::Values(Case{"fifo", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
                      Case{"symlink_to_dev_zero",
                           [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
                      // A regular file that says it is empty and never ends.
                      Case{"symlink_to_proc_self_pagemap",
                           [](const std::filesystem::path& p) {
                               std::filesystem::create_symlink("/proc/self/pagemap", p);
                           }},
                      Case{"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
                      // A FIFO whose writer has already written a usable key
                      // and stays: read, it would give the key, or wait.
                      Case{"fifo_with_a_writer",
                           [](const std::filesystem::path& p) {
                               ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
                               static std::vector<int> writers;  // open until the tests end
                               const int writer = open(p.c_str(), O_RDWR | O_NONBLOCK);
                               ASSERT_GE(writer, 0);
                               writers.push_back(writer);
                               const std::string text = p.filename() == "system.reg"
                                                            ? "[Software\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n\"Location\"=\"C:\\\\NWN\"\n"
                                                            : p.filename() == "cdkey.ini"
                                                                  ? "[NWN1]\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\n"
                                                                  : "Key1=ABCDE-FGHIJ-KLMNO-PQRST\n";
                               ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
                           }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The one reader of launchers' files: a file is read whole only up to its
// bound, by the size the system reports and by the bytes it gives (a /proc
// file reports 0 and gives more).
TEST(ReadOutsideFile, ReadsUpToItsBoundAndNoFurther)
{
    TempDir dir;
    dir.Write("exact", std::string(1000, 'x'));
    dir.Write("over", std::string(1001, 'x'));
    std::filesystem::create_symlink("/proc/self/maps", dir.path() / "grows");
    std::filesystem::create_symlink("/proc/self/pagemap", dir.path() / "endless");
    ASSERT_EQ(std::filesystem::file_size("/proc/self/maps"), 0u) << "the kernel reports a size for /proc files";
    const struct {
        const char* name;
        std::size_t bound;
        bool read;
    } cases[] = {
        {"exact", 1000, true},   // a file of exactly its bound is read
        {"over", 1000, false},   // by the size reported, before a byte is read
        {"grows", 100, false},   // says 0, gives more than the bound
        {"grows", 1 << 20, true},
        {"endless", 1 << 20, false},
    };
    for (const auto& c : cases) {
        const auto path = dir.path() / c.name;
        const std::size_t bound = c.bound;
        const auto text = velinfo::testing::WithinTime(5s, [path, bound] { return velinfo::ReadOutsideFile(path, bound); });
        EXPECT_EQ(text.has_value(), c.read) << c.name << " within " << c.bound << " bytes";
        if (text && c.read && std::string(c.name) == "exact") {
            EXPECT_EQ(text->size(), 1000u);
        }
    }
}

}  // namespace
