// Files that are no regular files, under the names the program reads: a
// FIFO would block the open until a writer came, /dev/zero never ends, a
// folder is no file, and /proc/self/pagemap passes for a regular file but
// reads on for hundreds of gigabytes. Each is treated as missing, at once.
#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "game/cd_key.h"
#include "game/game_location.h"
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
                      Case{"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
