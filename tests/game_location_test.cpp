// The game's folder as a Linux player's Wine prefix records it.
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "game/game_location.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using velinfo::testing::ScopedEnv;
using velinfo::testing::TempDir;

const std::string kHeader = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

)";

// A section of system.reg as Wine writes it: the key, its time, its values.
std::string Section(const std::string& key, const std::string& values)
{
    return "[" + key + "] 1797314003\n#time=1db2f3a4c5d6e7f\n" + values + "\n";
}

const std::string kGameKey = R"(Software\\BioWare\\NWN\\Neverwinter)";
const std::string kGameKey32 = R"(Software\\Wow6432Node\\BioWare\\NWN\\Neverwinter)";
const char* const kNone = nullptr;

struct Case {
    const char* name;
    std::string systemReg;
    const char* expected;  // "@/..." is a path below the prefix; kNone: no folder
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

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
    TempDir home;  // nothing else of the player's
    ScopedEnv h("HOME", home.path().c_str()), data("XDG_DATA_HOME", nullptr), config("XDG_CONFIG_HOME", nullptr);

    const std::optional<wxString> found = velinfo::FindGameLocation();
    if (c.expected == kNone) {
        EXPECT_FALSE(found) << found->utf8_string();
        return;
    }
    std::string expected = c.expected;
    if (expected.rfind("@/", 0) == 0)
        expected = std::filesystem::canonical(prefix.path()).string() + expected.substr(1);
    EXPECT_EQ(found.value_or("(none)").utf8_string(), expected);
}

const std::string k600(600, 'a');

// Comment lines that bring the next byte to `offset` of the file.
std::string FillTo(std::size_t offset)
{
    std::string fill;
    while (kHeader.size() + fill.size() + 100 < offset)
        fill += ";" + std::string(98, 'x') + "\n";
    return fill + ";" + std::string(offset - kHeader.size() - fill.size() - 2, 'x') + "\n";
}
// The game's section with its key's last name at `offset`, a block's end
// cutting through it; the same for a backslash escape before a letter.
const std::string kAcrossBlocks =
    kHeader + FillTo(65536 - 5 - 25) + Section(kGameKey, R"("Location"="C:\\NWN")");
const std::string kEscapeAcrossBlocks = kHeader + FillTo(65536 - 1 - 27) +
                                        Section(R"(Software\\BioWare\\NWN\\Ne\x0076erwinter)", R"("Location"="C:\\NWN")");
const std::string k511 = "/" + std::string(510, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, GameLocationTest,
    ::testing::Values(
        Case{"drive_path_maps_to_the_prefix", kHeader + Section(kGameKey, R"("Location"="C:\\NWN")"),
             "@/drive_c/NWN"},
        Case{"lower_case_drive_and_trailing_separator",
             kHeader + Section(kGameKey, R"("Location"="c:\\NWN\\")"), "@/drive_c/NWN/"},
        Case{"32_bit_view_wins_in_a_64_bit_prefix",
             kHeader + Section(kGameKey, R"("Location"="C:\\Plain")") +
                 Section(kGameKey32, R"("Location"="C:\\NWN")"),
             "@/drive_c/NWN"},
        // Both folders there: the 32-bit view's entry is still the one.
        Case{"32_bit_view_first_where_both_folders_exist",
             kHeader + Section(kGameKey, R"("Location"="C:\\")") + Section(kGameKey32, R"("Location"="C:\\NWN")"),
             "@/drive_c/NWN"},
        Case{"key_and_value_names_ignore_case",
             kHeader + Section(R"(software\\bioware\\nwn\\NEVERWINTER)", R"("location"="/games/nwn")"),
             "/games/nwn"},
        Case{"unmapped_drive_shown_as_stored", kHeader + Section(kGameKey, R"("Location"="Q:\\NWN")"),
             R"(Q:\NWN)"},
        Case{"unmapped_lower_case_drive_shown_as_stored", kHeader + Section(kGameKey, R"("Location"="d:\\NWN")"),
             R"(d:\NWN)"},
        Case{"empty_value_is_an_empty_folder", kHeader + Section(kGameKey, R"("Location"="")"), ""},
        Case{"escapes", kHeader + Section(kGameKey, R"("Location"="/hry/\"Kr\xe1l\"\t\x010d\\x")"),
             "/hry/\"Král\"\tč\\x"},
        Case{"surrogate_pair", kHeader + Section(kGameKey, R"("Location"="/x\xd83d\xde00")"),
             "/x\xF0\x9F\x98\x80"},
        Case{"czech_folder_as_wine_writes_it",
             kHeader + Section(kGameKey, R"("Location"="C:\\Hry\\NWN \x010ce\x161tina")"),
             "@/drive_c/Hry/NWN Čeština"},
        Case{"value_that_just_fits", kHeader + Section(kGameKey, R"("Location"=")" + k511 + "\""), k511.c_str()},
        Case{"value_too_long", kHeader + Section(kGameKey, R"("Location"=")" + k600 + "\""), kNone},
        // 512 bytes: the buffer has no room left for the terminator.
        Case{"value_one_byte_too_long", kHeader + Section(kGameKey, R"("Location"=")" + k511 + "c\""), kNone},
        Case{"expand_string_type", kHeader + Section(kGameKey, R"("Location"=str(2):"C:\\NWN")"), kNone},
        Case{"other_types", kHeader + Section(kGameKey, "\"Location\"=hex:43,3a,00\n\"Location\"=dword:00000001"),
             kNone},
        Case{"missing_value", kHeader + Section(kGameKey, R"("Version"="1.69")"), kNone},
        Case{"missing_key", kHeader + Section(R"(Software\\BioWare\\NWN\\Other)", R"("Location"="/x")"), kNone},
        // Another program's key whose name begins as the game's does.
        Case{"key_that_only_begins_as_the_game_s", kHeader + Section(kGameKey + "Old", R"("Location"="C:\\NWN")"),
             kNone},
        Case{"value_of_a_later_key_not_taken",
             kHeader + Section(kGameKey, "") + Section(R"(Software\\Other)", R"("Location"="/x")"), kNone},
        Case{"unterminated_quotes", kHeader + Section(kGameKey, R"("Location"="C:\\NWN)"), kNone},
        Case{"garbage_file", std::string("\x01\xff[\\\"\n\0\0\0[[[\"\"==\\", 18), kNone},
        Case{"overlong_line_then_the_key",
             kHeader + std::string(200000, '[') + "\n" + Section(kGameKey, R"("Location"="/nwn")"), "/nwn"},
        Case{"section_line_too_long_to_read_ends_the_section",
             kHeader + "[" + kGameKey + "] 1\n\"Other\"=\"1\"\n[Software\\\\" + std::string(70000, 'A') +
                 "] 1\n" + R"("Location"="C:\\WRONG")" + "\n",
             kNone},
        // Values and paths as Wine writes and maps them.
        Case{"extra_nul_ends_the_value", kHeader + Section(kGameKey, R"("Location"="C:\\NWN\0")"), "@/drive_c/NWN"},
        Case{"nul_inside_the_value_ends_it", kHeader + Section(kGameKey, R"("Location"="C:\\NWN\0\\Old")"),
             "@/drive_c/NWN"},
        Case{"unterminated_string_as_hex_1",
             kHeader + Section(kGameKey, R"("Location"=hex(1):43,00,3a,00,5c,00,4e,00,57,00,4e,00)"), "@/drive_c/NWN"},
        Case{"hex_1_wrapped_over_lines_with_a_nul",
             kHeader + Section(kGameKey, "\"Location\"=hex(1):43,00,3a,00,5c,00,\\\n  4e,00,57,00,4e,00,00,00,\\\n  78,00"),
             "@/drive_c/NWN"},
        Case{"hex_1_that_is_no_hex", kHeader + Section(kGameKey, R"("Location"=hex(1):4g,00)"), kNone},
        Case{"path_in_another_case_is_the_folder_on_disk", kHeader + Section(kGameKey, R"("Location"="c:\\nwn")"),
             "@/drive_c/NWN"},
        Case{"dot_dot_stops_at_the_drive_root", kHeader + Section(kGameKey, R"("Location"="C:\\..\\..\\NWN")"),
             "@/drive_c/NWN"},
        // Windows reads a name without a dot at its end, and the path's
        // last name without trailing dots and spaces.
        Case{"trailing_dot_of_the_last_name", kHeader + Section(kGameKey, R"("Location"="C:\\NWN.")"),
             "@/drive_c/NWN"},
        Case{"trailing_spaces_and_dots_of_the_last_name", kHeader + Section(kGameKey, R"("Location"="C:\\NWN . .")"),
             "@/drive_c/NWN"},
        Case{"trailing_dot_of_a_folder_on_the_way", kHeader + Section(kGameKey, R"("Location"="C:\\Hry.\\NWN")"),
             "@/drive_c/Hry/NWN"},
        Case{"dot_dot_inside_the_drive", kHeader + Section(kGameKey, R"("Location"="C:\\Hry\\..\\.\\NWN")"),
             "@/drive_c/NWN"},
        // A registry is passed over at once where it cannot name the key;
        // never where it does, however it spells the key's name.
        Case{"key_name_across_two_blocks", kAcrossBlocks, "@/drive_c/NWN"},
        Case{"letter_escaped_in_the_key_name",
             kHeader + Section(R"(Software\\BioWare\\NWN\\Ne\x0076erwinter)", R"("Location"="C:\\NWN")"), "@/drive_c/NWN"},
        // Wine reads a backslash before a letter that is no C escape as the
        // letter: "\w" is "w" (not "\n", which is a line end).
        Case{"backslash_before_a_plain_letter_in_the_key_name",
             kHeader + Section(R"(Software\\BioWare\\NWN\\Never\winter)", R"("Location"="C:\\NWN")"), "@/drive_c/NWN"},
        Case{"backslash_before_a_capital_in_the_key_name",
             kHeader + Section(R"(Software\\BioWare\\NWN\\Neverw\Inter)", R"("Location"="C:\\NWN")"), "@/drive_c/NWN"},
        Case{"a_control_escape_spells_no_letter",
             kHeader + Section(R"(Software\\BioWare\\NWN\\\never\winter)", R"("Location"="C:\\NWN")"), kNone},
        Case{"octal_letter_in_the_key_name",
             kHeader + Section(R"(Software\\BioWare\\NWN\\Ne\166erwinter)", R"("Location"="C:\\NWN")"), "@/drive_c/NWN"},
        Case{"letter_escaped_across_two_blocks", kEscapeAcrossBlocks, "@/drive_c/NWN"},
        Case{"no_key_name_anywhere", kHeader + Section(R"(Software\\BioWare\\NWN\\Other)", R"("Location"="C:\\NWN")"),
             kNone},
        Case{"crlf_line_ends", "[Software\\\\BioWare\\\\NWN\\\\Neverwinter]\r\n\"Location\"=\"/nwn\"\r\n", "/nwn"},
        // A value wrapped over lines ends each in a backslash before its CR.
        Case{"crlf_line_ends_of_a_wrapped_value",
             "[Software\\\\BioWare\\\\NWN\\\\Neverwinter]\r\n\"Location\"=hex(1):43,00,3a,00,\\\r\n  5c,00,4e,00,57,00,"
             "4e,00,00,00\r\n",
             "@/drive_c/NWN"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(GameLocation, NoneWithoutAPrefixAndHomesWineByDefault)
{
    TempDir home;
    ScopedEnv noPrefix("WINEPREFIX", nullptr);
    ScopedEnv emptyHome("HOME", home.path().c_str());
    EXPECT_FALSE(velinfo::FindGameLocation());

    home.Write(".wine/system.reg", kHeader + Section(kGameKey, R"("Location"="/from/home")"));
    EXPECT_EQ(velinfo::FindGameLocation().value_or("(none)"), "/from/home");
}

}  // namespace
