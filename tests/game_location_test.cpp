// The game's folder as a Linux player's Wine prefix records it.
#include <string>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "info/game_location.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using velinfo::testing::ScopedEnv;
using velinfo::testing::TempDir;

const std::string kHeader = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";

std::string Section(const std::string& key, const std::string& values)
{
    return "[" + key + "] 1797314003\n#time=1db2f3a4c5d6e7f\n" + values + "\n";
}

const std::string kGameKey = "Software\\\\BioWare\\\\NWN\\\\Neverwinter";
const std::string kGameKey32 = "Software\\\\Wow6432Node\\\\BioWare\\\\NWN\\\\Neverwinter";

struct Case {
    const char* name;
    std::string systemReg;
    std::string expected;  // "@/..." is a path below the prefix
};

class GameLocationTest : public ::testing::TestWithParam<Case> {};

TEST_P(GameLocationTest, ReadsTheWinePrefix)
{
    const Case& c = GetParam();
    TempDir prefix;
    prefix.Write("system.reg", c.systemReg);
    std::filesystem::create_directories(prefix.path() / "drive_c" / "NWN");
    std::filesystem::create_directories(prefix.path() / "dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", prefix.path() / "dosdevices" / "c:");
    ScopedEnv env("WINEPREFIX", prefix.path().c_str());

    std::string expected = c.expected;
    if (expected.rfind("@/", 0) == 0)
        expected = std::filesystem::canonical(prefix.path()).string() + expected.substr(1);
    EXPECT_EQ(velinfo::FindGameLocation().utf8_string(), expected);
}

const std::string k600(600, 'a');
const std::string k511(511, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, GameLocationTest,
    ::testing::Values(
        Case{"drive_path_maps_to_the_prefix", kHeader + Section(kGameKey, "\"Location\"=\"C:\\\\NWN\""),
             "@/drive_c/NWN"},
        Case{"lower_case_drive_and_trailing_separator",
             kHeader + Section(kGameKey, "\"Location\"=\"c:\\\\NWN\\\\\""), "@/drive_c/NWN/"},
        Case{"32_bit_view_wins_in_a_64_bit_prefix",
             kHeader + Section(kGameKey, "\"Location\"=\"C:\\\\Plain\"") +
                 Section(kGameKey32, "\"Location\"=\"C:\\\\NWN\""),
             "@/drive_c/NWN"},
        Case{"key_and_value_names_ignore_case",
             kHeader + Section("software\\\\bioware\\\\nwn\\\\NEVERWINTER", "\"location\"=\"/games/nwn\""),
             "/games/nwn"},
        Case{"unmapped_drive_shown_as_stored", kHeader + Section(kGameKey, "\"Location\"=\"Q:\\\\NWN\""),
             "Q:\\NWN"},
        Case{"empty_value_is_an_empty_folder", kHeader + Section(kGameKey, "\"Location\"=\"\""), ""},
        Case{"escapes", kHeader + Section(kGameKey, "\"Location\"=\"/hry/\\\"Kr\\xe1l\\\"\\t\\x010d\\\\x\""),
             "/hry/\"Král\"\tč\\x"},
        Case{"surrogate_pair", kHeader + Section(kGameKey, "\"Location\"=\"/x\\xd83d\\xde00\""),
             "/x\xF0\x9F\x98\x80"},
        Case{"value_that_just_fits", kHeader + Section(kGameKey, "\"Location\"=\"" + k511 + "\""), k511},
        Case{"value_too_long", kHeader + Section(kGameKey, "\"Location\"=\"" + k600 + "\""), "not found"},
        Case{"expand_string_type", kHeader + Section(kGameKey, "\"Location\"=str(2):\"C:\\\\NWN\""),
             "not found"},
        Case{"other_types",
             kHeader + Section(kGameKey, "\"Location\"=hex:43,3a,00\n\"Location\"=dword:00000001"),
             "not found"},
        Case{"missing_value", kHeader + Section(kGameKey, "\"Version\"=\"1.69\""), "not found"},
        Case{"missing_key", kHeader + Section("Software\\\\BioWare\\\\NWN\\\\Other", "\"Location\"=\"/x\""),
             "not found"},
        Case{"value_of_a_later_key_not_taken",
             kHeader + Section(kGameKey, "") + Section("Software\\\\Other", "\"Location\"=\"/x\""),
             "not found"},
        Case{"unterminated_quotes", kHeader + Section(kGameKey, "\"Location\"=\"C:\\\\NWN"), "not found"},
        Case{"garbage_file", std::string("\x01\xff[\\\"\n\0\0\0[[[\"\"==\\", 18), "not found"},
        Case{"overlong_line_then_the_key",
             kHeader + std::string(200000, '[') + "\n" + Section(kGameKey, "\"Location\"=\"/nwn\""), "/nwn"},
        Case{"crlf_line_ends", "[Software\\\\BioWare\\\\NWN\\\\Neverwinter]\r\n\"Location\"=\"/nwn\"\r\n", "/nwn"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(GameLocation, NotFoundWithoutAPrefix)
{
    TempDir home;
    ScopedEnv noPrefix("WINEPREFIX", nullptr);
    ScopedEnv emptyHome("HOME", home.path().c_str());
    EXPECT_EQ(velinfo::FindGameLocation(), "not found");

    // The default prefix is ~/.wine.
    home.Write(".wine/system.reg", kHeader + Section(kGameKey, "\"Location\"=\"/from/home\""));
    EXPECT_EQ(velinfo::FindGameLocation(), "/from/home");
}

}  // namespace
