// Slow storage makes the search slow, never wrong: the same home gives the
// same folder whether a library's share answers at once or after seconds.
#include <string>

#include <gtest/gtest.h>

#include "gui/child_process.h"
#include "support/slow_home.h"

namespace {

using velinfo::testing::RunChild;
using velinfo::testing::SlowShareHome;

std::string Search(const SlowShareHome& home, const std::string& delayMs)
{
    const auto result = RunChild(VELINFO_FIND_GAME, {},
                                 {{"HOME", home.home.path().string()},
                                  {"WINEPREFIX", ""},
                                  {"XDG_DATA_HOME", ""},
                                  {"XDG_CONFIG_HOME", ""},
                                  {"LD_PRELOAD", VELINFO_SLOW_STORAGE},
                                  {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
                                  {"VELINFO_SLOW_PATH", velinfo::testing::kSlowShare},
                                  {"VELINFO_SLOW_MS", delayMs}},
                                 60000);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// Every look-up on the share takes 300 ms: seconds in all, past what a
// search limited by the clock would wait, and the answer is the same.
TEST(SlowStorage, ALibraryOnASlowShareChangesNothingButTheTime)
{
    SlowShareHome home;
    const std::string found = home.Folder() + "\n";
    EXPECT_EQ(Search(home, "0"), found);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Search(home, "300"), found);
    // The share was really in the way: the search waited for it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
}

}  // namespace
