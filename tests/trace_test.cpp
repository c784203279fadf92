// What VELINFO_TRACE=1 tells of a search: each place in the search's order
// and what became of it, on standard error, and nothing without it.
#include <string>

#include <gtest/gtest.h>

#include "gui/child_process.h"
#include "support/slow_home.h"
#include "support/temp_dir.h"

namespace {

using velinfo::testing::RunChild;
using velinfo::testing::TempDir;

velinfo::testing::ChildResult Search(const TempDir& home, const char* trace)
{
    return RunChild(VELINFO_FIND_GAME, {},
                    {{"HOME", home.path().string()}, {"WINEPREFIX", ""}, {"XDG_DATA_HOME", ""},
                     {"XDG_CONFIG_HOME", ""}, {"VELINFO_TRACE", trace}},
                    30000);
}

TEST(Trace, EachPlaceInOrderAndWhyItWasPassedOver)
{
    TempDir home;
    const std::string at = home.path().string();
    // The default prefix's user folder has settings but no key yet; the
    // game's key is in a Lutris prefix, named by a game file.
    home.Write(".wine/drive_c/users/me/Documents/Neverwinter Nights/nwn.ini", "[Game Options]\n");
    home.Write(".config/lutris/games/neverwinter-nights-1.yml",
               "game:\n  exe: " + at + "/Games/nwn/drive_c/NWN/nwmain.exe\n  prefix: " + at + "/Games/nwn\n");
    home.Write("Games/nwn/system.reg", "WINE REGISTRY Version 2\n");
    home.Write("Games/nwn/drive_c/NWN/nwncdkey.ini", "Key1=ABCDE-FGHIJ-KLMNO-PQRST\n");

    const auto traced = Search(home, "1");
    ASSERT_EQ(traced.exitCode, 0) << traced.output;
    const std::string& out = traced.output;
    const std::vector<std::string> inOrder = {
        "velinfo: the search begins\n",
        "velinfo: no registry entry of the original game",
        "velinfo: looked at " + at + "/.wine/drive_c/users/me/Documents/Neverwinter Nights: passed over: no key file "
                                     "with a usable key\n",
        "velinfo: looked at " + at + "/Games/nwn/drive_c/NWN: its key file yields a key (the original game's)\n",
        "velinfo: the folder field shows: " + at + "/Games/nwn/drive_c/NWN\n",
    };
    std::size_t from = 0;
    for (const std::string& line : inOrder) {
        const std::size_t at_ = out.find(line, from);
        EXPECT_NE(at_, std::string::npos) << "missing, or out of order: " << line << "\nin:\n" << out;
        if (at_ != std::string::npos)
            from = at_ + line.size();
    }
    // No key, whole or public, is ever printed.
    EXPECT_EQ(out.find("ABCDE"), std::string::npos);
    EXPECT_EQ(out.find("BDFHJLNP"), std::string::npos);

    // Without the variable, or with another value, the output is the
    // answer alone.
    for (const char* value : {"", "0", "yes"}) {
        const auto quiet = Search(home, value);
        EXPECT_EQ(quiet.output, at + "/Games/nwn/drive_c/NWN\n") << "VELINFO_TRACE=" << value;
    }
}

}  // namespace
