// The game folder from the real Windows registry (run in a throwaway Wine
// prefix by scripts/test-windows: it writes HKEY_LOCAL_MACHINE).
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "game/cd_key.h"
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
// An absolute folder: a relative one names none and is never shown.
const Value kFits = Sz("C:\\" + std::string(508, 'a'));
const Value kTooLong = Sz(std::string(600, 'a'));
const Value kNoValue = {REG_NONE, ""};
const Value kUnterminated = {REG_SZ, "E:\\NWN"};

// Writes a file, making its folder (one level is enough here).
void WriteFile(const std::string& folder, const char* name, const char* text)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    if (FILE* file = std::fopen((folder + "\\" + name).c_str(), "wb")) {
        std::fputs(text, file);
        std::fclose(file);
    }
}

// The Documents known folder moved to `folder` while the object lives, as
// a user (or OneDrive) moves it.
class MovedDocuments {
public:
    explicit MovedDocuments(const std::string& folder)
    {
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                      0, KEY_READ | KEY_WRITE, &m_shell);
        m_oldSize = sizeof m_old - 1;
        m_hadOld = RegQueryValueExA(m_shell, "Personal", nullptr, &m_oldType, reinterpret_cast<BYTE*>(m_old),
                                    &m_oldSize) == ERROR_SUCCESS;
        RegSetValueExA(m_shell, "Personal", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>(folder.size() + 1));
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    ~MovedDocuments()
    {
        if (m_hadOld)
            RegSetValueExA(m_shell, "Personal", 0, m_oldType, reinterpret_cast<const BYTE*>(m_old), m_oldSize);
        else
            RegDeleteValueA(m_shell, "Personal");
        RegCloseKey(m_shell);
    }
    MovedDocuments(const MovedDocuments&) = delete;
    MovedDocuments& operator=(const MovedDocuments&) = delete;

private:
    HKEY m_shell = nullptr;
    char m_old[MAX_PATH] = {};
    DWORD m_oldSize = 0;
    DWORD m_oldType = 0;
    bool m_hadOld = false;
};

class WindowsRegistryTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowsRegistryTest, GameLocation)
{
    const Case& c = GetParam();
    SetKey(KEY_WOW64_32KEY, c.view32);
    SetKey(KEY_WOW64_64KEY, c.view64);
    EXPECT_EQ(velinfo::FindGameLocation().value_or("not found").utf8_string(), c.expected);
    SetKey(KEY_WOW64_32KEY, nullptr);
    SetKey(KEY_WOW64_64KEY, nullptr);
}

const std::string k511 = "C:\\" + std::string(508, 'a');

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
                      Case{"stored_without_terminator", nullptr, &kUnterminated, "E:\\NWN"},
                      // An opened key in one view says nothing of the other.
                      Case{"32_bit_key_without_the_value_beside_the_64_bit_value", &kNoValue, &kGame, "C:\\NWN"},
                      Case{"32_bit_expand_string_beside_a_64_bit_string", &kExpand, &kGame, "C:\\NWN"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A stale entry (the game uninstalled, its entry left behind) hides no key
// file further on. Where no place holds one: the entry's folder if it is
// there, else the Enhanced Edition's user folder made before its key, else
// the entry as stored.
struct StaleCase {
    const char* name;
    const Value* view32;
    const Value* view64;
    const char* documentsFile;  // in Documents\Neverwinter Nights, or nullptr
    const char* expected;
};
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class WindowsStaleEntryTest : public ::testing::TestWithParam<StaleCase> {};

const Value kMissingDrive = Sz("Q:\\NWN");
const Value kSpaces = Sz("   ");
const Value kThereNoKey = Sz("C:\\Stale\\A");
const Value kWorking = Sz("C:\\Stale\\B");

TEST_P(WindowsStaleEntryTest, GameLocation)
{
    const StaleCase& c = GetParam();
    CreateDirectoryA("C:\\Stale", nullptr);
    CreateDirectoryA("C:\\Stale\\A", nullptr);
    WriteFile("C:\\Stale\\B", "nwncdkey.ini", "[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n");
    const std::string documents = std::string("C:\\Stale\\Docs-") + c.name;
    const MovedDocuments moved(documents);
    if (c.documentsFile)
        WriteFile(documents + "\\Neverwinter Nights", c.documentsFile,
                  "[NWN1]\r\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\r\n");
    SetKey(KEY_WOW64_32KEY, c.view32);
    SetKey(KEY_WOW64_64KEY, c.view64);
    const std::string expected =
        std::string(c.expected).rfind("@", 0) == 0 ? documents + "\\Neverwinter Nights" : c.expected;
    EXPECT_EQ(velinfo::FindGameLocation().value_or("not found").utf8_string(), expected);
    SetKey(KEY_WOW64_32KEY, nullptr);
    SetKey(KEY_WOW64_64KEY, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsStaleEntryTest,
    ::testing::Values(StaleCase{"missing_drive", nullptr, &kMissingDrive, "cdkey.ini", "@"},
                      StaleCase{"empty", nullptr, &kEmpty, "cdkey.ini", "@"},
                      StaleCase{"spaces", &kSpaces, nullptr, "cdkey.ini", "@"},
                      StaleCase{"one_view_stale", &kThereNoKey, &kWorking, nullptr, "C:\\Stale\\B"},
                      StaleCase{"no_key_anywhere_folder_there", &kThereNoKey, nullptr, "nwn.ini", "C:\\Stale\\A"},
                      StaleCase{"no_key_anywhere_folder_gone", nullptr, &kMissingDrive, "nwn.ini", "@"},
                      StaleCase{"no_key_anywhere_nothing_else", nullptr, &kMissingDrive, nullptr, "Q:\\NWN"},
                      StaleCase{"keyless_documents_without_an_entry", nullptr, nullptr, "settings.tml", "@"}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

// A Czech folder shows whole and its key is read whatever the system's code
// page: the scripts run this in a Central European and a Western prefix.
TEST(WindowsRegistry, CzechFolderWholeInAnyCodePage)
{
    // The run that stands for a Central European system names its code page.
    if (const char* expected = std::getenv("VELINFO_EXPECT_ACP")) {
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::strtoul(expected, nullptr, 10)));
    }
    const std::wstring folder = L"C:\\Hry\\NWN \u010ce\u0161tina";
    CreateDirectoryW(L"C:\\Hry", nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    if (FILE* key = _wfopen((folder + L"\\nwncdkey.ini").c_str(), L"wb")) {
        std::fputs("[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n", key);
        std::fclose(key);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\BioWare\\NWN\\Neverwinter", 0, nullptr, 0,
                              KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"Location", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    const wxString found = velinfo::FindGameLocation().value_or("not found");
    EXPECT_EQ(found.utf8_string(), "C:\\Hry\\NWN \xC4\x8C" "e\xC5\xA1tina") << "code page " << GetACP();
    EXPECT_EQ(velinfo::ReadPublicKey(found).value_or("(none)"), "BDFHJLNP");
    SetKey(KEY_WOW64_32KEY, nullptr);
}

// Where no BioWare entry is, GOG's entry for the original game is used, and
// only one whose folder holds the key file.
TEST(WindowsRegistry, GogEntryOfTheOriginalGame)
{
    const auto gog = [](const char* id, const char* name, const char* path, REGSAM view = KEY_WOW64_32KEY) {
        HKEY key = nullptr;
        const std::string sub = std::string("Software\\GOG.com\\Games\\") + id;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_WRITE | view,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "gameName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), DWORD(strlen(name) + 1));
        RegSetValueExA(key, "path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), DWORD(strlen(path) + 1));
        RegCloseKey(key);
    };
    SetKey(KEY_WOW64_32KEY, nullptr);
    SetKey(KEY_WOW64_64KEY, nullptr);
    CreateDirectoryA("C:\\GOG Games", nullptr);
    CreateDirectoryA("C:\\GOG Games\\NWN Diamond", nullptr);
    CreateDirectoryA("C:\\GOG Games\\Empty", nullptr);
    if (FILE* key = fopen("C:\\GOG Games\\NWN Diamond\\nwncdkey.ini", "wb")) {
        std::fputs("[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n", key);
        std::fclose(key);
    }
    const auto clear = [] {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\GOG.com");
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\GOG.com");
    };
    gog("1097893768", "Baldur's Gate", "C:\\GOG Games\\NWN Diamond");
    gog("1207658890", "Neverwinter Nights Diamond Edition", "C:\\GOG Games\\Empty");
    gog("1207658891", "Neverwinter Nights Diamond Edition", "C:\\GOG Games\\NWN Diamond");
    const wxString found = velinfo::FindGameLocation().value_or("not found");
    EXPECT_EQ(found, "C:\\GOG Games\\NWN Diamond");
    EXPECT_EQ(velinfo::ReadPublicKey(found).value_or("(none)"), "BDFHJLNP");
    clear();

    // Another game in the 32-bit view, the original game in the 64-bit one.
    gog("1097893768", "Baldur's Gate", "C:\\GOG Games\\Empty");
    gog("1207658890", "Neverwinter Nights Diamond Edition", "C:\\GOG Games\\NWN Diamond", KEY_WOW64_64KEY);
    EXPECT_EQ(velinfo::FindGameLocation().value_or("not found"), "C:\\GOG Games\\NWN Diamond");
    clear();

    // The key file lost: GOG's folder is still where the game is.
    gog("1207658890", "Neverwinter Nights Diamond Edition", "C:\\GOG Games\\Empty");
    EXPECT_EQ(velinfo::FindGameLocation().value_or("not found"), "C:\\GOG Games\\Empty");
    clear();

    // A key file that gives no key (the key line gone) is no find: the
    // Enhanced Edition's user folder with its key comes first; without one,
    // GOG's folder is still the folder the game was installed in.
    CreateDirectoryA("C:\\GOG Games\\Keyless", nullptr);
    if (FILE* key = fopen("C:\\GOG Games\\Keyless\\nwncdkey.ini", "wb")) {
        std::fputs("[CDKEY]\r\n", key);
        std::fclose(key);
    }
    gog("1207658890", "Neverwinter Nights Diamond Edition", "C:\\GOG Games\\Keyless");
    EXPECT_EQ(velinfo::FindGameLocation().value_or("not found"), "C:\\GOG Games\\Keyless");
    {
        const MovedDocuments moved("C:\\GogDocuments");
        CreateDirectoryA("C:\\GogDocuments", nullptr);
        WriteFile("C:\\GogDocuments\\Neverwinter Nights", "cdkey.ini",
                  "[NWN1]\r\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\r\n");
        EXPECT_EQ(velinfo::FindGameLocation().value_or("not found"), "C:\\GogDocuments\\Neverwinter Nights");
    }
    clear();
}

// The Enhanced Edition's user folder is found through the Documents known
// folder, also when the user moved it (to OneDrive, say).
TEST(WindowsRegistry, EnhancedEditionInAMovedDocumentsFolder)
{
    SetKey(KEY_WOW64_32KEY, nullptr);
    SetKey(KEY_WOW64_64KEY, nullptr);
    wxString found;
    {
        const MovedDocuments moved("C:\\OneDrive\\Dokumenty");
        CreateDirectoryA("C:\\OneDrive", nullptr);
        CreateDirectoryA("C:\\OneDrive\\Dokumenty", nullptr);
        WriteFile("C:\\OneDrive\\Dokumenty\\Neverwinter Nights", "cdkey.ini",
                  "[NWN1]\r\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\r\n");
        found = velinfo::FindGameLocation().value_or("not found");
    }
    EXPECT_EQ(found, "C:\\OneDrive\\Dokumenty\\Neverwinter Nights");
    EXPECT_EQ(velinfo::ReadPublicKey(found).value_or("(none)"), "UANPXTFW");
}

}  // namespace
