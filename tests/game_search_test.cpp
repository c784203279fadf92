// Where the game is found in a player's home: the registry entries, the
// Enhanced Edition's user folder, and the Wine prefixes of the launchers.
#include <chrono>
#include <functional>
#include <optional>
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
namespace fs = std::filesystem;

const std::string kOriginalKey = "[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n";  // BDFHJLNP
const std::string kEnhancedKey = "[NWN1]\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\n";  // UANPXTFW

// A player's home, built below a temporary folder that stands in as $HOME.
class Home {
public:
    const fs::path& path() const { return m_dir.path(); }

    // A Wine prefix at `at` (below the home) whose registry records the
    // original game in C:\NWN, with its key file there.
    void OriginalGameIn(const std::string& at, const std::string& keyFile = kOriginalKey) const
    {
        m_dir.Write(at + "/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Wow6432Node\\\\BioWare\\\\NWN\\\\"
                                        "Neverwinter] 1\n\"Location\"=\"C:\\\\NWN\"\n");
        if (!keyFile.empty())
            m_dir.Write(at + "/drive_c/NWN/nwncdkey.ini", keyFile);
        fs::create_directories(path() / at / "dosdevices");
        fs::create_directory_symlink("../drive_c", path() / at / "dosdevices/c:");
    }
    // An empty Wine prefix, as every launcher makes them.
    void EmptyPrefix(const std::string& at) const { m_dir.Write(at + "/system.reg", "WINE REGISTRY Version 2\n"); }
    // The Enhanced Edition's user folder below `documents`, with its key.
    void EnhancedUserFolderIn(const std::string& documents) const
    {
        m_dir.Write(documents + "/Neverwinter Nights/cdkey.ini", kEnhancedKey);
    }
    void Write(const std::string& name, const std::string& text) const { m_dir.Write(name, text); }
    void Fifo(const std::string& name) const
    {
        fs::create_directories((path() / name).parent_path());
        mkfifo((path() / name).c_str(), 0600);
    }

private:
    TempDir m_dir;
};

const char* const kNone = nullptr;
const char* const kProtonUser = "drive_c/users/steamuser/Documents";

struct Case {
    const char* name;
    std::function<void(const Home&)> build;
    const char* expected;  // below the home, or kNone
    const char* key;       // the public key the folder's key file gives
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Proton(const std::string& library, const std::string& app = "704450")
{
    return library + "/steamapps/compatdata/" + app + "/pfx";
}

class GameSearchTest : public ::testing::TestWithParam<Case> {};

TEST_P(GameSearchTest, FindsTheFolderWhoseKeyARefreshReads)
{
    const Case& c = GetParam();
    Home home;
    c.build(home);
    ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr);
    std::optional<ScopedEnv> xdg;
    if (fs::exists(home.path() / "xdg"))
        xdg.emplace("XDG_DATA_HOME", (home.path() / "xdg").c_str());

    const std::optional<wxString> found = velinfo::testing::WithinTime(5s, [] { return velinfo::FindGameLocation(); });
    if (c.expected == kNone) {
        EXPECT_FALSE(found) << found->utf8_string();
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->utf8_string(), (home.path() / c.expected).string());
    EXPECT_EQ(velinfo::ReadPublicKey(*found).value_or("(none)"), c.key);
}

INSTANTIATE_TEST_SUITE_P(
    Homes, GameSearchTest,
    ::testing::Values(
        Case{"nothing", [](const Home&) {}, kNone, ""},
        Case{"default_wine_prefix", [](const Home& h) { h.OriginalGameIn(".wine"); }, ".wine/drive_c/NWN", "BDFHJLNP"},
        Case{"enhanced_edition_native",
             [](const Home& h) { h.EnhancedUserFolderIn(".local/share"); }, ".local/share/Neverwinter Nights",
             "UANPXTFW"},
        Case{"enhanced_edition_with_xdg_data_home_moved",
             [](const Home& h) {
                 h.EnhancedUserFolderIn("xdg");
                 h.Write(".local/share/Neverwinter Nights/notes.txt", "");  // no key here
             },
             "xdg/Neverwinter Nights", "UANPXTFW"},
        Case{"enhanced_edition_native_in_steams_flatpak",
             [](const Home& h) { h.EnhancedUserFolderIn(".var/app/com.valvesoftware.Steam/.local/share"); },
             ".var/app/com.valvesoftware.Steam/.local/share/Neverwinter Nights", "UANPXTFW"},
        Case{"enhanced_edition_under_proton",
             [](const Home& h) {
                 h.EmptyPrefix(Proton(".steam/steam"));
                 h.EnhancedUserFolderIn(Proton(".steam/steam") + "/" + kProtonUser);
             },
             ".steam/steam/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights",
             "UANPXTFW"},
        Case{"steam_library_from_libraryfolders_vdf",
             [](const Home& h) {
                 fs::create_directories(h.path() / ".local/share/Steam/steamapps");
                 h.Write(".local/share/Steam/steamapps/libraryfolders.vdf",
                         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + h.path().string() +
                             "/.local/share/Steam\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + h.path().string() +
                             "/games/SteamLibrary\"\n\t\t\"label\"\t\t\"path\"\n\t}\n}\n");
                 h.EnhancedUserFolderIn(Proton("games/SteamLibrary") + "/" + kProtonUser);
             },
             "games/SteamLibrary/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights",
             "UANPXTFW"},
        Case{"steam_flatpak_with_the_original_game_as_a_non_steam_game",
             [](const Home& h) { h.OriginalGameIn(Proton(".var/app/com.valvesoftware.Steam/.local/share/Steam", "3001")); },
             ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/3001/pfx/drive_c/NWN",
             "BDFHJLNP"},
        Case{"lutris",
             [](const Home& h) {
                 h.Write(".config/lutris/games/neverwinter-nights-1700000000.yml",
                         "game:\n  exe: drive_c/NWN/nwmain.exe\n  prefix: ~/Games/neverwinter-nights\n"
                         "system:\n  env: {}\nwine:\n  version: lutris-7.2\n");
                 h.OriginalGameIn("Games/neverwinter-nights");
             },
             "Games/neverwinter-nights/drive_c/NWN", "BDFHJLNP"},
        Case{"bottles", [](const Home& h) { h.EnhancedUserFolderIn(".local/share/bottles/bottles/Games/drive_c/users/me/Documents"); },
             ".local/share/bottles/bottles/Games/drive_c/users/me/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"playonlinux", [](const Home& h) { h.OriginalGameIn(".PlayOnLinux/wineprefix/NWN"); },
             ".PlayOnLinux/wineprefix/NWN/drive_c/NWN", "BDFHJLNP"},
        // Precedence.
        Case{"default_prefix_before_the_enhanced_edition",
             [](const Home& h) {
                 h.OriginalGameIn(".wine");
                 h.EnhancedUserFolderIn(".local/share");
             },
             ".wine/drive_c/NWN", "BDFHJLNP"},
        Case{"native_enhanced_edition_before_proton",
             [](const Home& h) {
                 h.EnhancedUserFolderIn(Proton(".steam/steam") + "/" + kProtonUser);
                 h.EnhancedUserFolderIn(".local/share");
             },
             ".local/share/Neverwinter Nights", "UANPXTFW"},
        Case{"registry_entry_before_the_user_folder_of_the_same_prefix",
             [](const Home& h) {
                 h.OriginalGameIn(Proton(".steam/steam", "3001"));
                 h.EnhancedUserFolderIn(Proton(".steam/steam", "3001") + "/" + kProtonUser);
             },
             ".steam/steam/steamapps/compatdata/3001/pfx/drive_c/NWN", "BDFHJLNP"},
        Case{"enhanced_edition_app_before_other_proton_prefixes",
             [](const Home& h) {
                 h.OriginalGameIn(Proton(".steam/steam", "3001"));
                 h.EnhancedUserFolderIn(Proton(".steam/steam") + "/" + kProtonUser);
             },
             ".steam/steam/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights",
             "UANPXTFW"},
        Case{"steam_before_lutris",
             [](const Home& h) {
                 h.Write(".local/share/lutris/games/nwn.yml", "game:\n  prefix: " + h.path().string() + "/lutris-nwn\n");
                 h.OriginalGameIn("lutris-nwn");
                 h.EnhancedUserFolderIn(Proton(".steam/steam") + "/" + kProtonUser);
             },
             ".steam/steam/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights",
             "UANPXTFW"},
        // Broken files and odd trees are passed over.
        Case{"binary_libraryfolders_vdf_and_a_broken_lutris_file",
             [](const Home& h) {
                 h.Write(".steam/steam/steamapps/libraryfolders.vdf", std::string("\0\x01\"path\"\x02\"", 10));
                 h.Write(".config/lutris/games/a.yml", "game: [prefix: {{{\n\t\x01");
                 h.Write(".config/lutris/games/b.yml", "game:\n  prefix: [not, a, path]\n");
                 h.Write(".config/lutris/games/c.yml", "game:\n  prefix: relative/path\n");
                 h.Write(".config/lutris/games/d.yml", std::string(1000, '[') + "\n");
                 h.Write(".config/lutris/games/e.yml", "game:\n  prefix: " + h.path().string() + "/nwn\n");
                 h.OriginalGameIn("nwn");
             },
             "nwn/drive_c/NWN", "BDFHJLNP"},
        Case{"fifos_in_place_of_system_reg_and_key_files",
             [](const Home& h) {
                 h.Fifo(Proton(".steam/steam") + "/system.reg");
                 h.Fifo(".local/share/Neverwinter Nights/cdkey.ini");
                 h.Fifo(".steam/steam/steamapps/libraryfolders.vdf");
                 h.EnhancedUserFolderIn(Proton(".steam/steam") + "/" + kProtonUser);
             },
             ".steam/steam/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights",
             "UANPXTFW"},
        Case{"symlink_loops_and_a_registry_entry_without_a_key_file",
             [](const Home& h) {
                 fs::create_directories(h.path() / ".steam/steam/steamapps/compatdata");
                 fs::create_directory_symlink(".", h.path() / ".steam/steam/steamapps/compatdata/loop");
                 fs::create_directories(h.path() / ".PlayOnLinux/wineprefix");
                 fs::create_symlink("a", h.path() / ".PlayOnLinux/wineprefix/b");
                 fs::create_symlink("b", h.path() / ".PlayOnLinux/wineprefix/a");
                 h.OriginalGameIn(".local/share/bottles/bottles/Old", "");
             },
             kNone, ""},
        Case{"user_folder_without_a_key_file", [](const Home& h) { h.Write(".local/share/Neverwinter Nights/nwn.ini", ""); },
             kNone, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
