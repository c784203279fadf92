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
const char* kPublic = "BDFHJLNP";
const char* kMissing = nullptr;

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
    const std::optional<wxString> key = velinfo::ReadPublicKey(dir.path().string());
    if (c.expected == kMissing)
        EXPECT_FALSE(key.has_value()) << key->utf8_string();
    else
        EXPECT_EQ(key.value_or("(missing)").utf8_string(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CdKeyFileTest,
    ::testing::Values(
        Case{"lf", "[CDKEY]\nKey1=" + kKey + "\nKey2=ZZZZZ\n", kPublic},
        Case{"crlf", "[CDKEY]\r\nKey1=" + kKey + "\r\n", kPublic},
        Case{"no_line_end", "Key1=" + kKey, kPublic},
        Case{"trailing_spaces_and_controls", "Key1=" + kKey + "  \t\r\n", kPublic},
        Case{"shortest_usable_key", "Key1=ABCDE-FGHIJ-KLMNO-P\n", kPublic},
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
        Case{"windows_1250_bytes", "Key1=A\x8a" "CDE-FGHIJ-KLMNO-\x9e" "QRST\n", "ŠDFHJLNž"},
        Case{"byte_undefined_in_windows_1250", "Key1=A\x98" "CDE-FGHIJ-KLMNO-PQRST\n", "\xEF\xBF\xBD" "DFHJLNP"},
        Case{"zero_byte_ends_the_key_text", std::string("Key1=ABCDE-FGHIJ\0-KLMNO-PQRST\n", 30), kMissing}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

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

}  // namespace
