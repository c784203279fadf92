// The public CD key from nwncdkey.ini.
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "game/cd_key.h"
#include "support/temp_dir.h"

namespace {

using velinfo::testing::TempDir;

const std::string kKey = "ABCDE-FGHIJ-KLMNO-PQRST";

// `text` (ASCII, or U+0161 as "\x01\x61" pairs given whole) as Notepad saves
// it as "Unicode": a byte-order mark, then two bytes a code unit.
std::string Utf16(const std::string& text, bool bigEndian = false)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}
const char* kPublic = "BDFHJLNP";
const char* kMissing = nullptr;

// The public key a refresh finds in `dir`, checked against `expected`.
void ExpectPublicKey(const TempDir& dir, const char* expected)
{
    const std::optional<wxString> key = velinfo::ReadPublicKey(dir.path().string());
    if (expected == kMissing)
        EXPECT_FALSE(key.has_value()) << key->utf8_string();
    else
        EXPECT_EQ(key.value_or("(missing)").utf8_string(), expected);
}

struct Case {
    const char* name;
    std::string file;
    const char* expected;  // UTF-8, or kMissing
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CdKeyFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(CdKeyFileTest, PublicKey)
{
    const Case& c = GetParam();
    TempDir dir;
    dir.Write("nwncdkey.ini", c.file);
    ExpectPublicKey(dir, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CdKeyFileTest,
    ::testing::Values(
        Case{"lf", "[CDKEY]\nKey1=" + kKey + "\nKey2=ZZZZZ\n", kPublic},
        Case{"crlf", "[CDKEY]\r\nKey1=" + kKey + "\r\n", kPublic},
        Case{"no_line_end", "Key1=" + kKey, kPublic},
        Case{"trailing_spaces_and_controls", "Key1=" + kKey + "  \t\r\n", kPublic},
        Case{"shortest_usable_key", "Key1=ABCDE-FGHIJ-KLMNO-P\n", kPublic},
        // Spaces are key text, as the game reads it: a trailing one can be
        // the last public position.
        Case{"trailing_space_is_key_text", "Key1=ABCDE-FGHIJ-KLMNO- \r\n", "BDFHJLN "},
        Case{"key_too_short_for_all_positions", "Key1=ABCDE-FGHIJ-KLMNO-\n", kMissing},
        Case{"space_before_prefix", " Key1=" + kKey + "\n", kMissing},
        Case{"tab_before_prefix", "\tKey1=" + kKey + "\n", kMissing},
        Case{"lower_case_prefix", "key1=" + kKey + "\n", kMissing},
        Case{"printable_bytes_after_prefix_shift_the_key", "Key1= " + kKey + "\n", "AC-GIKM-"},
        // A 127-byte chunk ends mid-line; the next chunk starts a key line.
        Case{"long_line_split_into_chunks", std::string(127, 'x') + "Key1=" + kKey + "\n", kPublic},
        Case{"prefix_past_a_chunk_start_not_seen", std::string(126, 'x') + "Key1=" + kKey + "\n",
             kMissing},
        Case{"first_key_line_only_even_if_empty", "Key1=\nKey1=" + kKey + "\n", kMissing},
        Case{"first_key_line_wins", "Key1=ZYXWV-UTSRQ-PONML-KJIHG\nKey1=" + kKey + "\n", "YWUSQOMK"},
        Case{"prefix_only_at_end_of_file", "Key1=", kMissing},
        Case{"one_character_key", "Key1=A\r\n", kMissing},
        Case{"empty_file", "", kMissing},
        Case{"utf8_byte_order_mark_before_the_key_line", "\xEF\xBB\xBFKey1=" + kKey + "\r\n", kPublic},
        Case{"key_line_past_the_first_64_kib", std::string(70000, '\n') + "Key1=" + kKey + "\n", kMissing},
        Case{"windows_1250_bytes", "Key1=A\x8a" "CDE-FGHIJ-KLMNO-\x9e" "QRST\n", "ŠDFHJLNž"},
        Case{"byte_undefined_in_windows_1250", "Key1=A\x98" "CDE-FGHIJ-KLMNO-PQRST\n", "\xEF\xBF\xBD" "DFHJLNP"},
        // Windows reads the file in text mode, where ftell is no byte count
        // for LF line ends: the bytes read are counted from the lines.
        Case{"lf_with_a_blank_first_line", "\n[CDKEY]\nKey1=" + kKey + "\n", kPublic},
        Case{"lf_with_blank_lines_after_the_key", "[CDKEY]\nKey1=" + kKey + "\n" + std::string(10, '\n'), kPublic},
        Case{"zero_byte_ends_the_key_text", std::string("Key1=ABCDE-FGHIJ\0-KLMNO-PQRST\n", 30), kMissing},
        // Saved by Notepad as "Unicode": Windows' INI reader reads it.
        Case{"utf16_little_endian_with_its_mark", Utf16("[CDKEY]\r\nKey1=" + kKey + "\r\n"), kPublic},
        Case{"utf16_big_endian_with_its_mark", Utf16("[CDKEY]\r\nKey1=" + kKey + "\r\n", true), kPublic},
        Case{"utf16_code_unit_outside_ascii", "\xFF\xFE" + Utf16("Key1=A").substr(2) + std::string("\x61\x01", 2) +
                                                  Utf16("CDE-FGHIJ-KLMNO-PQRST\r\n").substr(2),
             "?DFHJLNP"},
        Case{"utf16_mark_then_half_a_unit", "\xFF\xFE" + std::string("K"), kMissing},
        // Two bytes that are no mark are read again, as the file's first.
        Case{"two_bytes_no_mark", "Ke" + std::string("y1=") + kKey + "\n", kPublic}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A key file whose name differs in case, as a copy from the game's CD has
// it: Wine opens it for the game, and the refresh reads it too; the exact
// name wins where both are there.
TEST(CdKeyFile, NameInAnyCaseWhereTheExactOneIsMissing)
{
    TempDir upper;
    upper.Write("NWNCDKEY.INI", "Key1=" + kKey + "\r\n");
    ExpectPublicKey(upper, kPublic);

    TempDir both;
    both.Write("NwnCdKey.ini", "Key1=" + kKey + "\r\n");
    both.Write("nwncdkey.ini", "Key1=ZYXWV-UTSRQ-PONML-KJIHG\r\n");
    ExpectPublicKey(both, "YWUSQOMK");

    TempDir other;
    other.Write("nwncdkey.ini.bak", "Key1=" + kKey + "\r\n");
    ExpectPublicKey(other, kMissing);
}

// The Enhanced Edition's cdkey.ini, read only where nwncdkey.ini cannot be
// opened.
const std::string kEnhancedKey = "HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P";
const char* kEnhancedPublic = "UANPXTFW";
const char* kNoFile = nullptr;

struct IniCase {
    const char* name;
    std::string cdkeyIni;
    const char* nwncdkeyIni;  // beside it, or kNoFile
    const char* expected;     // UTF-8, or kMissing
};
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class CdKeyIniTest : public ::testing::TestWithParam<IniCase> {};

TEST_P(CdKeyIniTest, PublicKey)
{
    const IniCase& c = GetParam();
    TempDir dir;
    dir.Write("cdkey.ini", c.cdkeyIni);
    if (c.nwncdkeyIni != kNoFile)
        dir.Write("nwncdkey.ini", c.nwncdkeyIni);
    ExpectPublicKey(dir, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CdKeyIniTest,
    ::testing::Values(
        IniCase{"as_the_game_writes_it", "[NWN1]\nYourKey=" + kEnhancedKey + "\n", kNoFile, kEnhancedPublic},
        IniCase{"crlf", "[NWN1]\r\nYourKey=" + kEnhancedKey + "\r\n", kNoFile, kEnhancedPublic},
        IniCase{"utf8_byte_order_mark_before_the_section", "\xEF\xBB\xBF[NWN1]\r\nYourKey=" + kEnhancedKey + "\r\n",
                kNoFile, kEnhancedPublic},
        IniCase{"other_sections_first",
                "[Settings]\nYourKey=ZYXWV-UTSRQ-PONML-KJIHG\n[NWN1]\nOther=1\nYourKey=" + kEnhancedKey + "\n",
                kNoFile, kEnhancedPublic},
        IniCase{"a_later_section_is_not_read", "[NWN1]\nOther=1\n[NWN2]\nYourKey=" + kEnhancedKey + "\n", kNoFile,
                kMissing},
        IniCase{"empty_until_the_multiplayer_screen_is_opened", "[NWN1]\nYourKey=\n", kNoFile, kMissing},
        IniCase{"first_key_line_only_even_if_empty", "[NWN1]\nYourKey=\nYourKey=" + kEnhancedKey + "\n", kNoFile,
                kMissing},
        IniCase{"short_key", "[NWN1]\nYourKey=HUHAQ-NMPXX-HTDFJ-\n", kNoFile, kMissing},
        // The section is [NWN1] alone, spaces after it aside.
        IniCase{"section_that_only_begins_as_the_game_s", "[NWN1]old\nYourKey=" + kEnhancedKey + "\n", kNoFile,
                kMissing},
        IniCase{"section_with_spaces_after_it", "[NWN1] \t\r\nYourKey=" + kEnhancedKey + "\r\n", kNoFile,
                kEnhancedPublic},
        IniCase{"section_and_prefix_as_written", "[nwn1]\nYourKey=" + kEnhancedKey + "\n[NWN1]\nyourkey=" + kEnhancedKey + "\n",
                kNoFile, kMissing},
        IniCase{"prefix_inside_a_long_line_is_no_key_line",
                "[NWN1]\nComment=" + std::string(119, 'x') + "YourKey=" + kEnhancedKey + "\n", kNoFile, kMissing},
        IniCase{"nwncdkey_ini_beside_it_wins", "[NWN1]\nYourKey=" + kEnhancedKey + "\n",
                "[CDKEY]\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\n", kPublic},
        IniCase{"lf_with_lines_after_the_key",
                "[NWN1]\nYourKey=" + kEnhancedKey + "\nOther1=\nOther2=\nOther3=\nOther4=\nOther5=\nOther6=\nOther7=\n",
                kNoFile, kEnhancedPublic},
        // A line ends at its line end only, whatever bytes stand inside it.
        IniCase{"zero_byte_inside_an_earlier_line",
                std::string("[NWN1]\nName=a\0b\nYourKey=", 24) + kEnhancedKey + "\n", kNoFile, kEnhancedPublic},
        IniCase{"even_when_nwncdkey_ini_has_no_key", "[NWN1]\nYourKey=" + kEnhancedKey + "\n", "[CDKEY]\n",
                kMissing}),
    [](const ::testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

TEST(CdKeyFolder, FolderTextUsedAsItStands)
{
    TempDir dir;
    dir.Write("nwncdkey.ini", "Key1=" + kKey + "\n");
    const std::string folder = dir.path().string();

    // A separator at the end gets the slash after it all the same.
    EXPECT_EQ(velinfo::ReadPublicKey(folder + "/").value_or("(missing)"), kPublic);
    EXPECT_FALSE(velinfo::ReadPublicKey(folder + "/nowhere"));
    EXPECT_FALSE(velinfo::ReadPublicKey(""));  // looks for /nwncdkey.ini
    EXPECT_FALSE(velinfo::ReadPublicKey("not found"));

    TempDir withFolder;
    std::filesystem::create_directory(withFolder.path() / "nwncdkey.ini");
    EXPECT_FALSE(velinfo::ReadPublicKey(withFolder.path().string()));
}

// What a player pastes into the folder field: Explorer's "Copy as path"
// puts the path in quotes, a file manager may give the key file itself.
TEST(CdKeyFolder, PastedFolderTextIsReadAsThePlayerMeantIt)
{
    TempDir dir;
    dir.Write("nwncdkey.ini", "Key1=" + kKey + "\n");
    TempDir enhanced;
    enhanced.Write("cdkey.ini", "[NWN1]\nYourKey=" + kEnhancedKey + "\n");
    const std::string folder = dir.path().string();
    const std::string sep(1, std::filesystem::path::preferred_separator);
    struct Row {
        const char* what;
        std::string typed;
        const char* expected;
    };
    const Row rows[] = {
        {"in quotes", "\"" + folder + "\"", kPublic},
        {"in quotes with spaces around", "  \"" + folder + "\" ", kPublic},
        {"spaces around", " " + folder + "\t ", kPublic},
        {"with a line end, as some clipboards give it", folder + "\r\n", kPublic},
        {"the key file itself", folder + sep + "nwncdkey.ini", kPublic},
        {"the key file itself, in quotes", "\"" + folder + sep + "nwncdkey.ini\"", kPublic},
        {"the key file's name in capitals", folder + sep + "NWNCDKEY.INI", kPublic},
        {"the Enhanced Edition's key file", (enhanced.path() / "cdkey.ini").string(), kEnhancedPublic},
        {"only one pair of quotes goes", "\"\"" + folder + "\"\"", kMissing},
        {"a quote on one side only", "\"" + folder, kMissing},
        {"another file of the folder", folder + sep + "nwn.ini", kMissing},
        {"quotes around nothing", "\"\"", kMissing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<wxString> key = velinfo::ReadPublicKey(row.typed);
        if (row.expected == kMissing)
            EXPECT_FALSE(key.has_value());
        else
            EXPECT_EQ(key.value_or("(missing)").utf8_string(), row.expected);
    }
}

// A folder whose own name has quotes or spaces is read as it stands.
TEST(CdKeyFolder, FolderNamedWithQuotesIsTakenAsTyped)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows allows no quotes in a name, and drops trailing spaces";
#else
    TempDir dir;
    dir.Write("\"quoted\"/nwncdkey.ini", "Key1=" + kKey + "\n");
    dir.Write("quoted/nwncdkey.ini", "Key1=ZYXWV-UTSRQ-PONML-KJIHG\n");
    dir.Write(" spaced /nwncdkey.ini", "Key1=" + kKey + "\n");
    dir.Write("spaced/nwncdkey.ini", "Key1=ZYXWV-UTSRQ-PONML-KJIHG\n");
    // The name as typed is tried before the name trimmed of its spaces.
    dir.Write(" spaced/nwncdkey.ini", "Key1=ZYXWV-UTSRQ-PONML-KJIHG\n");
    EXPECT_EQ(velinfo::ReadPublicKey((dir.path() / "\"quoted\"").string()).value_or("(missing)"), kPublic);
    EXPECT_EQ(velinfo::ReadPublicKey("\"" + (dir.path() / "quoted").string() + "\"").value_or("(missing)"),
              "YWUSQOMK");
    EXPECT_EQ(velinfo::ReadPublicKey((dir.path() / " spaced ").string()).value_or("(missing)"), kPublic);
#endif
}

}  // namespace
