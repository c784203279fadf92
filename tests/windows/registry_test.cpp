// The game folder from the real Windows registry (run in a throwaway Wine
// prefix by scripts/test-windows: it writes HKEY_LOCAL_MACHINE).
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "game/game_location.h"

namespace {

const char* const kKey = "Software\\BioWare\\NWN\\Neverwinter";

struct Value {
    DWORD type;
    std::string data;  // with its terminator where the type has one
};

// Writes (or, for an empty optional, removes) the key in one registry view.
void SetKey(REGSAM view, const Value* value)
{
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kKey, view, 0);
    if (!value)
        return;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (value->type != REG_NONE)
        RegSetValueExA(key, "Location", 0, value->type, reinterpret_cast<const BYTE*>(value->data.data()),
                       static_cast<DWORD>(value->data.size()));
    RegCloseKey(key);
}

Value Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }

struct Case {
    const char* name;
    const Value* view32;
    const Value* view64;
    const char* expected;
};

const Value kGame = Sz("C:\\NWN");
const Value kGame32 = Sz("D:\\Games\\NWN32");
const Value kEmpty = Sz("");
const Value kExpand = {REG_EXPAND_SZ, std::string("%ProgramFiles%\\NWN") + '\0'};
const Value kDword = {REG_DWORD, std::string("\1\0\0\0", 4)};
const Value kFits = Sz(std::string(511, 'a'));
const Value kTooLong = Sz(std::string(600, 'a'));
const Value kNoValue = {REG_NONE, ""};
const Value kUnterminated = {REG_SZ, "E:\\NWN"};

class WindowsRegistryTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowsRegistryTest, GameLocation)
{
    const Case& c = GetParam();
    SetKey(KEY_WOW64_32KEY, c.view32);
    SetKey(KEY_WOW64_64KEY, c.view64);
    EXPECT_EQ(velinfo::FindGameLocation().utf8_string(), c.expected);
    SetKey(KEY_WOW64_32KEY, nullptr);
    SetKey(KEY_WOW64_64KEY, nullptr);
}

const std::string k511(511, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsRegistryTest,
    ::testing::Values(Case{"64_bit_view_only", nullptr, &kGame, "C:\\NWN"},
                      Case{"32_bit_view_only", &kGame32, nullptr, "D:\\Games\\NWN32"},
                      Case{"32_bit_view_wins", &kGame32, &kGame, "D:\\Games\\NWN32"},
                      Case{"no_key", nullptr, nullptr, "not found"},
                      Case{"key_without_value", nullptr, &kNoValue, "not found"},
                      Case{"empty_value", nullptr, &kEmpty, ""},
                      Case{"expand_string_not_expanded", nullptr, &kExpand, "not found"},
                      Case{"other_type", nullptr, &kDword, "not found"},
                      Case{"value_that_just_fits", nullptr, &kFits, k511.c_str()},
                      Case{"value_too_long", nullptr, &kTooLong, "not found"},
                      Case{"stored_without_terminator", nullptr, &kUnterminated, "E:\\NWN"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
