// Where the game is found in a player's home: the registry entries, the
// Enhanced Edition's user folder, and the Wine prefixes of the launchers.
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <map>
#include <string>

#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/cd_key.h"
#include "game/game_location.h"
#include "platform/path.h"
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
    void Link(const std::string& name, const std::string& target) const
    {
        fs::create_directories((path() / name).parent_path());
        fs::create_directory_symlink(target, path() / name);
    }
    // Lutris' database with one game, as Lutris writes its games table.
    void LutrisDatabase(const std::string& name, const std::string& slug, const std::string& runner,
                        const std::string& directory, const std::string& configPath) const
    {
        fs::create_directories((path() / name).parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((path() / name).c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, installer_slug TEXT, "
            "platform TEXT, runner TEXT, executable TEXT, directory TEXT, installed INTEGER, configpath TEXT);"
            "INSERT INTO games (name, slug, platform, runner, directory, installed, configpath) VALUES ('" +
            slug + "', '" + slug + "', 'Windows', '" + runner + "', '" + directory + "', 1, '" + configPath + "');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // A database of any make-up at `name`, from its SQL.
    void Database(const std::string& name, const std::string& sql) const
    {
        fs::create_directories((path() / name).parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((path() / name).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    void Fifo(const std::string& name) const
    {
        fs::create_directories((path() / name).parent_path());
        ASSERT_EQ(mkfifo((path() / name).c_str(), 0600), 0) << name;
    }

private:
    TempDir m_dir;
};

const char* const kNone = nullptr;
const char* const kProtonUser = "drive_c/users/steamuser/Documents";
const char* const kNonSteamApp = "3123456789";  // app ids of non-Steam games have the high bit set

// One game in Steam's binary shortcuts.vdf, as Steam writes it.
std::string Shortcuts(std::uint32_t appId, const std::string& name, const std::string& startDir)
{
    std::string vdf = std::string("\0shortcuts\0", 11) + std::string("\0" "0\0", 3);
    vdf += std::string("\x02" "appid\0", 7);
    for (int i = 0; i < 4; ++i)
        vdf += static_cast<char>(appId >> (8 * i) & 0xFF);
    vdf += "\x01" "AppName" + std::string(1, '\0') + name + std::string(1, '\0');
    vdf += "\x01" "Exe" + std::string(1, '\0') + "\"" + startDir + "/game.exe\"" + std::string(1, '\0');
    vdf += "\x01" "StartDir" + std::string(1, '\0') + "\"" + startDir + "\"" + std::string(1, '\0');
    vdf += std::string("\0tags\0\x08", 7);
    vdf += "\x08\x08\x08";
    return vdf;
}

// Any number of games in Steam's binary shortcuts.vdf, with the fields the
// search reads, as Steam writes them (Exe and StartDir in quotes).
struct ShortcutEntry {
    std::uint32_t appId;
    std::string name, exe, startDir, launchOptions;
};
std::string ShortcutsOf(const std::vector<ShortcutEntry>& entries)
{
    const auto text = [](const char* key, const std::string& value) {
        return "\x01" + std::string(key) + std::string(1, '\0') + value + std::string(1, '\0');
    };
    std::string vdf = std::string("\0shortcuts\0", 11);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ShortcutEntry& e = entries[i];
        vdf += std::string(1, '\0') + std::to_string(i) + std::string(1, '\0');
        vdf += std::string("\x02" "appid\0", 7);
        for (int b = 0; b < 4; ++b)
            vdf += static_cast<char>(e.appId >> (8 * b) & 0xFF);
        vdf += text("AppName", e.name) + text("Exe", e.exe) + text("StartDir", e.startDir) +
               text("LaunchOptions", e.launchOptions);
        vdf += std::string("\0tags\0\x08", 7) + "\x08";
    }
    return vdf + "\x08\x08";
}

// A Heroic GamesConfig file that names a prefix.
std::string HeroicGameConfig(const std::string& appName, const std::string& prefix, const char* wine = "wine")
{
    return "{\"" + appName + "\": {\"winePrefix\": \"" + prefix + "\", \"wineVersion\": {\"type\": \"" + wine +
           "\"}}, \"version\": \"v0\", \"explicit\": true}";
}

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

// The working folder for as long as it lives: a search run from the home
// shows whether a relative path would be read against it.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : m_before(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(m_before); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path m_before;
};

TEST_P(GameSearchTest, FindsTheFolderWhoseKeyARefreshReads)
{
    const Case& c = GetParam();
    Home home;
    c.build(home);
    const WorkingFolder cwd(home.path());
    ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        cfg("XDG_CONFIG_HOME", nullptr);
    std::optional<ScopedEnv> xdg;
    if (fs::exists(home.path() / "xdg"))
        xdg.emplace("XDG_DATA_HOME", (home.path() / "xdg").c_str());

    const std::optional<wxString> found = velinfo::testing::WithinTime(5s, [] { return velinfo::FindGameLocation(); });
    if (c.expected == kNone) {
        EXPECT_FALSE(found) << found->utf8_string();
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(velinfo::PathOf(*found), home.path() / c.expected);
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
             [](const Home& h) {
                 h.OriginalGameIn(Proton(".var/app/com.valvesoftware.Steam/.local/share/Steam", kNonSteamApp));
             },
             ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/3123456789/pfx/drive_c/NWN",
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
        // Places that came with Heroic, CrossOver and more of Steam's and Lutris' homes.
        Case{"plain_wine_enhanced_edition_in_a_documents_link_to_a_czech_desktop_folder",
             [](const Home& h) {
                 h.EmptyPrefix(".wine");
                 h.Link(".wine/drive_c/users/player/Documents", h.path().string() + "/Dokumenty");
                 h.EnhancedUserFolderIn("Dokumenty");
             },
             ".wine/drive_c/users/player/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"plain_wine_documents_linked_to_the_home_itself",
             [](const Home& h) {
                 h.EmptyPrefix(".wine");
                 h.Link(".wine/drive_c/users/player/Documents", h.path().string());
                 h.EnhancedUserFolderIn(".");
             },
             ".wine/drive_c/users/player/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"older_prefix_with_users_and_my_documents_in_other_case",
             [](const Home& h) { h.EnhancedUserFolderIn(".PlayOnLinux/wineprefix/Old/drive_c/Users/Hrac/my documents"); },
             ".PlayOnLinux/wineprefix/Old/drive_c/Users/Hrac/my documents/Neverwinter Nights", "UANPXTFW"},
        Case{"heroic_gog_original_game_install_folder",
             [](const Home& h) {
                 h.Write(".config/heroic/gog_store/installed.json",
                         R"({"installed": [{"appName": "1456460669", "install_path": "/nowhere", "platform": "windows"},
                            {"appName": "1207658890", "install_path": ")" + h.path().string() +
                             R"(/Games/Heroic/Neverwinter Nights Diamond Edition", "platform": "windows"}]})");
                 h.Write("Games/Heroic/Neverwinter Nights Diamond Edition/nwncdkey.ini", kOriginalKey);
             },
             "Games/Heroic/Neverwinter Nights Diamond Edition", "BDFHJLNP"},
        Case{"heroic_flatpak_enhanced_edition_in_its_proton_prefix_named_with_a_tilde",
             [](const Home& h) {
                 h.Write(".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/1097893768.json",
                         HeroicGameConfig("1097893768", "~/Games/Heroic/Prefixes/NWN EE", "proton"));
                 h.EnhancedUserFolderIn("Games/Heroic/Prefixes/NWN EE/pfx/" + std::string(kProtonUser));
             },
             "Games/Heroic/Prefixes/NWN EE/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"heroic_umu_prefix_whose_pfx_link_is_broken",
             [](const Home& h) {
                 h.Write(".config/heroic/GamesConfig/1097893768.json",
                         HeroicGameConfig("1097893768", h.path().string() + "/umu/nwn"));
                 h.Link("umu/nwn/pfx", "/nonexistent/pfx");
                 h.EnhancedUserFolderIn("umu/nwn/drive_c/users/steamuser/Documents");
             },
             "umu/nwn/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"heroic_umu_prefix_whose_pfx_links_back_to_itself",
             [](const Home& h) {
                 h.Write(".config/heroic/GamesConfig/1097893768.json",
                         HeroicGameConfig("1097893768", "~/umu/nwn", "proton"));
                 h.Link("umu/nwn/pfx", ".");
                 h.EnhancedUserFolderIn("umu/nwn/drive_c/users/steamuser/Documents");
             },
             "umu/nwn/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"heroic_default_prefix_of_config_json",
             [](const Home& h) {
                 h.Write(".config/heroic/config.json",
                         R"({"defaultSettings": {"winePrefix": "~/Games/Heroic/Prefixes/default"}, "version": "v0"})");
                 h.EnhancedUserFolderIn("Games/Heroic/Prefixes/default/" + std::string(kProtonUser));
             },
             "Games/Heroic/Prefixes/default/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"heroic_prefix_named_for_the_title_in_the_default_folder",
             [](const Home& h) {
                 h.EnhancedUserFolderIn("Games/Heroic/Prefixes/default/Neverwinter Nights Enhanced Edition/pfx/" +
                                        std::string(kProtonUser));
             },
             "Games/Heroic/Prefixes/default/Neverwinter Nights Enhanced Edition/pfx/drive_c/users/steamuser/Documents/"
             "Neverwinter Nights",
             "UANPXTFW"},
        Case{"lutris_flatpak_with_a_yaml_file",
             [](const Home& h) {
                 h.Write(".var/app/net.lutris.Lutris/data/lutris/games/nwn-1700000000.yaml",
                         "game:\n  prefix: ~/Games/nwn\n");
                 h.OriginalGameIn("Games/nwn");
             },
             "Games/nwn/drive_c/NWN", "BDFHJLNP"},
        Case{"lutris_gog_install_without_a_prefix_takes_the_databases_directory",
             [](const Home& h) {
                 h.Write(".config/lutris/games/neverwinter-nights-1700000000.yml", "game:\n  exe: nwmain.exe\n");
                 h.LutrisDatabase(".local/share/lutris/pga.db", "neverwinter-nights", "wine",
                                  h.path().string() + "/Games/gog/neverwinter-nights",
                                  "neverwinter-nights-1700000000");
                 h.OriginalGameIn("Games/gog/neverwinter-nights");
             },
             "Games/gog/neverwinter-nights/drive_c/NWN", "BDFHJLNP"},
        Case{"lutris_yml_wins_over_a_stale_database",
             [](const Home& h) {
                 h.Write(".config/lutris/games/nwn-1.yml", "game:\n  prefix: ~/Games/moved\n");
                 h.LutrisDatabase(".local/share/lutris/pga.db", "nwn", "wine", h.path().string() + "/Games/stale",
                                  "nwn-1");
                 h.OriginalGameIn("Games/stale");
                 h.OriginalGameIn("Games/moved", "[CDKEY]\nKey1=ZYXWV-UTSRQ-PONML-KJIHG\n");
             },
             "Games/moved/drive_c/NWN", "YWUSQOMK"},
        Case{"steam_root_link_and_debian_installation",
             [](const Home& h) {
                 h.EnhancedUserFolderIn(Proton(".steam/debian-installation") + "/" + kProtonUser);
                 h.Link(".steam/root", h.path().string() + "/.steam/debian-installation");
             },
             ".steam/root/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights",
             "UANPXTFW"},
        Case{"steam_flatpak_data_folder",
             [](const Home& h) {
                 h.EnhancedUserFolderIn(Proton(".var/app/com.valvesoftware.Steam/data/Steam") + "/" + kProtonUser);
             },
             ".var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/"
             "Documents/Neverwinter Nights",
             "UANPXTFW"},
        Case{"steam_snap_proton_prefix",
             [](const Home& h) {
                 h.EnhancedUserFolderIn(Proton("snap/steam/common/.local/share/Steam") + "/" + kProtonUser);
             },
             "snap/steam/common/.local/share/Steam/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/"
             "Neverwinter Nights",
             "UANPXTFW"},
        Case{"steam_snap_native_enhanced_edition",
             [](const Home& h) { h.EnhancedUserFolderIn("snap/steam/common/.local/share"); },
             "snap/steam/common/.local/share/Neverwinter Nights", "UANPXTFW"},
        Case{"steam_library_of_an_old_libraryfolders_vdf",
             [](const Home& h) {
                 h.Write(".steam/steam/steamapps/libraryfolders.vdf",
                         "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"1\"\t\t\"" +
                             h.path().string() + "/lib\"\n}\n");
                 h.EnhancedUserFolderIn(Proton("lib") + "/" + kProtonUser);
             },
             "lib/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"steam_non_steam_game_from_shortcuts_vdf",
             [](const Home& h) {
                 h.Write(".local/share/Steam/userdata/12345/config/shortcuts.vdf",
                         Shortcuts(3123456789u, "Neverwinter Nights", "/games/nwn"));
                 h.OriginalGameIn(Proton(".local/share/Steam", kNonSteamApp));
             },
             ".local/share/Steam/steamapps/compatdata/3123456789/pfx/drive_c/NWN", "BDFHJLNP"},
        // A Steam Deck player's emulated games as non-Steam shortcuts: a
        // file of 1.2 MB, the game's own shortcut last, an older install
        // in a bottle that must not win.
        Case{"the_game_after_2600_rom_shortcuts",
             [](const Home& h) {
                 std::string vdf;
                 for (std::uint32_t i = 0; i < 2600; ++i) {
                     const std::string rom = Shortcuts(0x90000000u + i, "Emulated game " + std::to_string(i),
                                                       "/run/media/deck/roms/" + std::string(380, 'r'));
                     vdf += rom.substr(11, rom.size() - 11 - 2);  // its entry, without the list around it
                 }
                 const std::string nwn = Shortcuts(3123456789u, "Neverwinter Nights", "/games/nwn");
                 vdf = std::string("\0shortcuts\0", 11) + vdf + nwn.substr(11);
                 h.Write(".local/share/Steam/userdata/12345/config/shortcuts.vdf", vdf);
                 h.OriginalGameIn(Proton(".local/share/Steam", kNonSteamApp));
                 h.OriginalGameIn(".local/share/bottles/bottles/Old NWN");
             },
             ".local/share/Steam/steamapps/compatdata/3123456789/pfx/drive_c/NWN", "BDFHJLNP"},
        Case{"crossover_bottle",
             [](const Home& h) { h.OriginalGameIn(".cxoffice/Neverwinter Nights"); },
             ".cxoffice/Neverwinter Nights/drive_c/NWN", "BDFHJLNP"},
        // Precedence.
        Case{"default_prefix_documents_after_its_registry_entry_before_the_native_user_folder",
             [](const Home& h) {
                 h.EnhancedUserFolderIn(".local/share");
                 h.EnhancedUserFolderIn(".wine/drive_c/users/player/Documents");
             },
             ".wine/drive_c/users/player/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"documents_before_my_documents",
             [](const Home& h) {
                 h.EnhancedUserFolderIn(".cxoffice/b/drive_c/users/u/My Documents");
                 h.Write(".cxoffice/b/drive_c/users/u/Documents/Neverwinter Nights/cdkey.ini",
                         "[NWN1]\nYourKey=AZAZA-BZBZB-CZCZC-DZDZD-EZEZE-FZFZF-GZGZG\n");
             },
             ".cxoffice/b/drive_c/users/u/Documents/Neverwinter Nights", "ZZBBBZZD"},
        Case{"a_prefix_named_for_the_game_before_other_launchers_prefixes",
             [](const Home& h) {
                 h.Write(".config/lutris/games/other-game-1.yml", "game:\n  prefix: ~/Games/other\n");
                 h.OriginalGameIn("Games/other", "[CDKEY]\nKey1=ZYXWV-UTSRQ-PONML-KJIHG\n");
                 h.OriginalGameIn(".local/share/bottles/bottles/NWN");
             },
             ".local/share/bottles/bottles/NWN/drive_c/NWN", "BDFHJLNP"},
        Case{"a_heroic_gog_install_before_an_unnamed_steam_shortcut",
             [](const Home& h) {
                 h.OriginalGameIn(Proton(".steam/steam", kNonSteamApp), "[CDKEY]\nKey1=ZYXWV-UTSRQ-PONML-KJIHG\n");
                 h.Write(".config/heroic/gog_store/installed.json",
                         R"({"installed": [{"appName": "1207658890", "install_path": "~/GOG/NWN"}]})");
                 h.Write("GOG/NWN/nwncdkey.ini", kOriginalKey);
             },
             "GOG/NWN", "BDFHJLNP"},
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
                 h.OriginalGameIn(Proton(".steam/steam", kNonSteamApp));
                 h.EnhancedUserFolderIn(Proton(".steam/steam", kNonSteamApp) + "/" + kProtonUser);
             },
             ".steam/steam/steamapps/compatdata/3123456789/pfx/drive_c/NWN", "BDFHJLNP"},
        Case{"enhanced_edition_app_before_other_proton_prefixes",
             [](const Home& h) {
                 h.OriginalGameIn(Proton(".steam/steam", kNonSteamApp));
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
                 h.Write(".local/share/bottles/bottles/Old/drive_c/windows/win.ini", "");
             },
             // No key anywhere: the entry as stored, its folder gone.
             ".local/share/bottles/bottles/Old/drive_c/NWN", "(none)"},
        Case{"another_steam_games_prefix_is_not_a_place",
             [](const Home& h) { h.OriginalGameIn(Proton(".steam/steam", "1245620")); }, kNone, ""},
        Case{"a_library_path_with_a_nul_byte_hides_nothing",
             [](const Home& h) {
                 const std::string lib = h.path().string() + "/lib";
                 h.Write(".steam/steam/steamapps/libraryfolders.vdf",
                         "\"libraryfolders\" { \"0\" { \"path\" \"" + lib + std::string(1, '\0') +
                             "\" } \"1\" { \"path\" \"" + lib + "\" } }");
                 h.EnhancedUserFolderIn(Proton("lib") + "/" + kProtonUser);
             },
             "lib/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"a_path_entry_outside_the_numbered_libraries_is_none",
             [](const Home& h) {
                 h.Write(".steam/steam/steamapps/libraryfolders.vdf",
                         "\"libraryfolders\" { \"contentstatsid\" { \"path\" \"" + h.path().string() + "/lib\" } }");
                 h.EnhancedUserFolderIn(Proton("lib") + "/" + kProtonUser);
             },
             kNone, ""},
        Case{"a_lutris_prefix_with_a_nul_byte_and_broken_heroic_files",
             [](const Home& h) {
                 h.Write(".config/lutris/games/nwn.yml", "game:\n  prefix: \"" + h.path().string() + "/nwn\\0\"\n");
                 h.OriginalGameIn("nwn");
                 h.Write(".config/heroic/gog_store/installed.json", "{\"installed\": [{\"appName\": 1207658890, ");
                 h.Write(".config/heroic/GamesConfig/1097893768.json", "[1, 2, {\"winePrefix\": \"/\"}]");
                 h.Write(".config/heroic/config.json", std::string(300 * 1024, '['));
                 h.Write(".local/share/lutris/pga.db", "SQLite format 3" + std::string(1, '\0') + "garbage");
             },
             kNone, ""},
        // A stale entry on a drive the prefix no longer maps: the game
        // found elsewhere comes first, the entry is shown only alone.
        Case{"a_location_on_an_unmapped_drive_after_a_found_place",
             [](const Home& h) {
                 h.Write(".wine/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n"
                                             "\"Location\"=\"D:\\\\NWN\"\n");
                 h.EnhancedUserFolderIn(".local/share");
             },
             ".local/share/Neverwinter Nights", "UANPXTFW"},
        Case{"a_relative_location_names_no_folder",
             [](const Home& h) {
                 h.Write(".wine/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n"
                                             "\"Location\"=\"NWN\"\n");
                 h.EnhancedUserFolderIn(".local/share");
             },
             ".local/share/Neverwinter Nights", "UANPXTFW"},
        // A key file that gives no key ends no search.
        Case{"a_keyless_enhanced_edition_key_file_before_the_original_game_in_lutris",
             [](const Home& h) {
                 h.Write(".local/share/Neverwinter Nights/cdkey.ini", "[NWN1]\nYourKey=\n");
                 h.Write(".config/lutris/games/nwn.yml", "game:\n  prefix: ~/Games/nwn\n");
                 h.OriginalGameIn("Games/nwn");
             },
             "Games/nwn/drive_c/NWN", "BDFHJLNP"},
        Case{"a_key_file_without_a_key_line_in_the_default_prefix",
             [](const Home& h) {
                 h.OriginalGameIn(".wine", "[CDKEY]\n");
                 h.EnhancedUserFolderIn(".local/share");
             },
             ".local/share/Neverwinter Nights", "UANPXTFW"},
        Case{"a_keyless_key_file_alone_makes_a_keyless_user_folder",
             [](const Home& h) { h.Write(".local/share/Neverwinter Nights/cdkey.ini", "[NWN1]\nYourKey=\n"); },
             ".local/share/Neverwinter Nights", "(none)"},
        Case{"a_relative_location_alone_is_not_shown",
             [](const Home& h) {
                 h.Write(".wine/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n"
                                             "\"Location\"=\"NWN\"\n");
                 // Beside the working folder (the home): read against it,
                 // the entry would name this one.
                 h.Write("NWN/nwncdkey.ini", kOriginalKey);
             },
             kNone, ""},
        // Listings choose before they cap: a thousand other folders beside
        // users/ or Documents hide neither.
        Case{"a_bottle_whose_drive_c_and_user_folder_hold_many_others",
             [](const Home& h) {
                 const std::string bottle = ".local/share/bottles/bottles/Games";
                 h.EmptyPrefix(bottle);
                 for (int i = 0; i < 1100; ++i) {
                     fs::create_directories(h.path() / bottle / "drive_c" / ("a" + std::to_string(i)));
                     fs::create_directories(h.path() / bottle / "drive_c/users/hrac" / ("A" + std::to_string(i)));
                 }
                 h.EnhancedUserFolderIn(bottle + "/drive_c/users/hrac/Documents");
             },
             ".local/share/bottles/bottles/Games/drive_c/users/hrac/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"a_folder_named_like_the_user_folder_without_the_games_files",
             [](const Home& h) { h.Write(".local/share/Neverwinter Nights/notes.txt", ""); }, kNone, ""},
        // A stale registry entry (the game uninstalled, the entry left
        // behind) hides no key file further on.
        Case{"stale_default_prefix_entry_before_the_native_enhanced_edition",
             [](const Home& h) {
                 h.OriginalGameIn(".wine", "");
                 h.EnhancedUserFolderIn(".local/share");
             },
             ".local/share/Neverwinter Nights", "UANPXTFW"},
        Case{"stale_default_prefix_entry_before_a_lutris_prefix",
             [](const Home& h) {
                 h.OriginalGameIn(".wine", "");
                 h.Write(".wine/drive_c/NWN/nwn.ini", "");
                 h.Write(".config/lutris/games/nwn.yml", "game:\n  prefix: ~/Games/nwn\n");
                 h.OriginalGameIn("Games/nwn");
             },
             "Games/nwn/drive_c/NWN", "BDFHJLNP"},
        // No key file anywhere: the entry's folder if it is there, else the
        // Enhanced Edition's user folder the game made before its key, else
        // the entry as stored.
        Case{"entry_whose_folder_is_there_before_a_keyless_user_folder",
             [](const Home& h) {
                 h.OriginalGameIn(".wine", "");
                 h.Write(".wine/drive_c/NWN/readme.txt", "");
                 h.Write(".local/share/Neverwinter Nights/nwn.ini", "");
             },
             ".wine/drive_c/NWN", "(none)"},
        Case{"keyless_user_folder_before_an_entry_whose_folder_is_gone",
             [](const Home& h) {
                 h.OriginalGameIn(".wine", "");
                 h.Write(".wine/drive_c/windows/win.ini", "");
                 h.Write(".local/share/Neverwinter Nights/nwn.ini", "");
             },
             ".local/share/Neverwinter Nights", "(none)"},
        Case{"entry_whose_folder_is_gone_shown_as_stored",
             [](const Home& h) {
                 h.OriginalGameIn(".wine", "");
                 h.Write(".wine/drive_c/windows/win.ini", "");
             },
             ".wine/drive_c/NWN", "(none)"},
        Case{"a_launchers_entry_whose_folder_is_there",
             [](const Home& h) {
                 h.OriginalGameIn(".PlayOnLinux/wineprefix/NWN", "");
                 h.Write(".PlayOnLinux/wineprefix/NWN/drive_c/NWN/nwmain.exe", "");
             },
             ".PlayOnLinux/wineprefix/NWN/drive_c/NWN", "(none)"},
        Case{"the_default_prefixs_entry_before_a_launchers",
             [](const Home& h) {
                 h.OriginalGameIn(".wine", "");
                 h.Write(".wine/drive_c/NWN/nwmain.exe", "");
                 h.OriginalGameIn(".local/share/bottles/bottles/NWN", "");
                 h.Write(".local/share/bottles/bottles/NWN/drive_c/NWN/nwmain.exe", "");
             },
             ".wine/drive_c/NWN", "(none)"},
        Case{"a_launchers_entry_whose_folder_is_there_before_a_gone_one",
             [](const Home& h) {
                 h.OriginalGameIn(".local/share/bottles/bottles/Gone", "");
                 h.Write(".local/share/bottles/bottles/Gone/drive_c/windows/win.ini", "");
                 h.OriginalGameIn(".PlayOnLinux/wineprefix/NWN", "");
                 h.Write(".PlayOnLinux/wineprefix/NWN/drive_c/NWN/nwmain.exe", "");
             },
             ".PlayOnLinux/wineprefix/NWN/drive_c/NWN", "(none)"},
        // The Enhanced Edition before its Multiplayer screen was opened.
        Case{"keyless_native_user_folder",
             [](const Home& h) { h.Write(".local/share/Neverwinter Nights/nwn.ini", ""); },
             ".local/share/Neverwinter Nights", "(none)"},
        Case{"keyless_user_folders_in_the_searchs_order",
             [](const Home& h) {
                 h.Write(Proton(".steam/steam") + "/" + kProtonUser + "/Neverwinter Nights/settings.tml", "");
                 h.Write(".var/app/com.valvesoftware.Steam/.local/share/Neverwinter Nights/settings.tml", "");
             },
             ".var/app/com.valvesoftware.Steam/.local/share/Neverwinter Nights", "(none)"},
        Case{"keyless_user_folder_in_a_proton_prefix",
             [](const Home& h) {
                 h.Write(Proton(".steam/steam") + "/" + kProtonUser + "/Neverwinter Nights/settings.tml", "");
             },
             ".steam/steam/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights",
             "(none)"},
        Case{"a_key_file_anywhere_wins_over_a_keyless_user_folder",
             [](const Home& h) {
                 h.Write(".local/share/Neverwinter Nights/nwn.ini", "");
                 h.OriginalGameIn(".local/share/bottles/bottles/Other");
             },
             ".local/share/bottles/bottles/Other/drive_c/NWN", "BDFHJLNP"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// What launchers and Wine record of the game's program, the folder it starts
// in and the prefix it runs in: each is a place. Paths as the launchers
// write them (Steam quotes them; Bottles and Wine's menu builder may name a
// program on drive C: of its prefix, or through dosdevices/c:).
INSTANTIATE_TEST_SUITE_P(
    Records, GameSearchTest,
    ::testing::Values(
        Case{"steam_shortcut_program_folder_holds_the_key",
             [](const Home& h) {
                 h.Write(".local/share/Steam/userdata/1/config/shortcuts.vdf",
                         ShortcutsOf({{3123456789u, "NWN Diamond", "\"" + h.path().string() + "/Hry/NWN/nwmain.exe\"",
                                       "\"/nowhere\"", ""}}));
                 h.Write("Hry/NWN/nwncdkey.ini", kOriginalKey);
             },
             "Hry/NWN", "BDFHJLNP"},
        Case{"steam_shortcut_start_folder_holds_the_key",
             [](const Home& h) {
                 h.Write(".local/share/Steam/userdata/1/config/shortcuts.vdf",
                         ShortcutsOf({{3123456789u, "Hra", "/usr/bin/env", "\"" + h.path().string() + "/Hry/Stara\"", ""}}));
                 h.Write("Hry/Stara/nwncdkey.ini", kOriginalKey);
             },
             "Hry/Stara", "BDFHJLNP"},
        Case{"steam_shortcut_program_in_a_prefix_of_its_own",
             [](const Home& h) {
                 h.Write(".local/share/Steam/userdata/1/config/shortcuts.vdf",
                         ShortcutsOf({{3123456789u, "Hra", h.path().string() + "/pfx/drive_c/Games/ee/bin/win32/nwmain.exe",
                                       "", ""}}));
                 h.EmptyPrefix("pfx");
                 h.EnhancedUserFolderIn("pfx/drive_c/users/hrac/Documents");
             },
             "pfx/drive_c/users/hrac/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"steam_shortcut_program_on_drive_c_of_its_own_prefix",
             [](const Home& h) {
                 h.Write(".local/share/Steam/userdata/1/config/shortcuts.vdf",
                         ShortcutsOf({{3123456789u, "Hra", "\"C:\\GOG Games\\NWN\\nwmain.exe\"", "", ""}}));
                 h.EmptyPrefix(Proton(".local/share/Steam", kNonSteamApp));
                 h.Write(Proton(".local/share/Steam", kNonSteamApp) + "/drive_c/GOG Games/NWN/nwncdkey.ini", kOriginalKey);
             },
             ".local/share/Steam/steamapps/compatdata/3123456789/pfx/drive_c/GOG Games/NWN", "BDFHJLNP"},
        Case{"steam_shortcut_prefix_in_its_launch_options",
             [](const Home& h) {
                 const std::string data = h.path().string() + "/.local/share/Steam/steamapps/compatdata/NonSteamLaunchers";
                 h.Write(".local/share/Steam/userdata/1/config/shortcuts.vdf",
                         ShortcutsOf({{3123456789u, "Hra", "\"" + data + "/pfx/drive_c/GOG/launcher.exe\"", "",
                                       "STEAM_COMPAT_DATA_PATH=\"" + data + "/\" %command% --game=1"}}));
                 h.OriginalGameIn(".local/share/Steam/steamapps/compatdata/NonSteamLaunchers/pfx");
             },
             ".local/share/Steam/steamapps/compatdata/NonSteamLaunchers/pfx/drive_c/NWN", "BDFHJLNP"},
        Case{"steam_compatdata_folder_named_in_words",
             [](const Home& h) { h.OriginalGameIn(".local/share/Steam/steamapps/compatdata/GogGalaxyLauncher/pfx"); },
             ".local/share/Steam/steamapps/compatdata/GogGalaxyLauncher/pfx/drive_c/NWN", "BDFHJLNP"},
        Case{"steam_library_listed_only_in_config",
             [](const Home& h) {
                 h.Write(".steam/steam/config/libraryfolders.vdf",
                         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + h.path().string() +
                             "/SteamLibrary\"\n\t}\n}\n");
                 h.Write(".steam/steam/steamapps/libraryfolders.vdf", "\"libraryfolders\"\n{\n}\n");
                 h.EnhancedUserFolderIn(Proton("SteamLibrary") + "/" + kProtonUser);
             },
             "SteamLibrary/steamapps/compatdata/704450/pfx/drive_c/users/steamuser/Documents/Neverwinter Nights",
             "UANPXTFW"},
        Case{"lutris_program_folder_holds_the_key",
             [](const Home& h) {
                 h.Write(".config/lutris/games/hra-1700000000.yml",
                         "game:\n  exe: " + h.path().string() + "/Hry/NWN/nwmain.exe\nrunner: wine\n");
                 h.Write("Hry/NWN/nwncdkey.ini", kOriginalKey);
             },
             "Hry/NWN", "BDFHJLNP"},
        Case{"lutris_working_dir_holds_the_key",
             [](const Home& h) {
                 h.Write(".config/lutris/games/hra-1700000000.yml",
                         "game:\n  exe: /usr/bin/true\n  working_dir: ~/Hry/NWN\n");
                 h.Write("Hry/NWN/nwncdkey.ini", kOriginalKey);
             },
             "Hry/NWN", "BDFHJLNP"},
        Case{"lutris_prefix_found_from_the_program_as_lutris_does",
             [](const Home& h) {
                 // No prefix: recorded; Lutris walks up from the program to
                 // Games/hra, whose prefix/ has drive_c and user.reg.
                 h.Write(".config/lutris/games/hra-1700000000.yml",
                         "game:\n  exe: ~/Games/hra/prefix/drive_c/GOG/NWN/bin/nwmain.exe\n");
                 h.OriginalGameIn("Games/hra/prefix");
                 h.Write("Games/hra/prefix/user.reg", "WINE REGISTRY Version 2\n");
                 h.Write("Games/hra/prefix/drive_c/GOG/NWN/bin/nwmain.exe", "");
             },
             "Games/hra/prefix/drive_c/NWN", "BDFHJLNP"},
        Case{"lutris_game_added_by_hand_with_an_empty_database_directory",
             [](const Home& h) {
                 h.LutrisDatabase(".local/share/lutris/pga.db", "hra", "wine", "", "hra-1700000000");
                 h.Write(".config/lutris/games/hra-1700000000.yml", "game:\n  exe: ~/NWN/nwmain.exe\n");
                 h.Write("NWN/nwncdkey.ini", kOriginalKey);
             },
             "NWN", "BDFHJLNP"},
        Case{"bottle_made_in_another_folder",
             [](const Home& h) {
                 h.Write(".local/share/bottles/bottles/Hra/placeholder.yml", "Path: " + h.path().string() + "/Disk/Hra\n");
                 h.OriginalGameIn("Disk/Hra");
             },
             "Disk/Hra/drive_c/NWN", "BDFHJLNP"},
        Case{"bottles_directory_setting_of_the_flatpak",
             [](const Home& h) {
                 h.Write(".var/app/com.usebottles.bottles/data/bottles/data.yml",
                         "custom_bottles_path: " + h.path().string() + "/Lahve\nnotes: []\n");
                 h.OriginalGameIn("Lahve/Hra");
             },
             "Lahve/Hra/drive_c/NWN", "BDFHJLNP"},
        Case{"bottle_program_added_from_a_linux_folder",
             [](const Home& h) {
                 h.EmptyPrefix(".local/share/bottles/bottles/Hry");
                 h.Write(".local/share/bottles/bottles/Hry/bottle.yml",
                         "Name: Hry\nExternal_Programs:\n  0b5d-41:\n    executable: nwmain.exe\n    name: nwmain\n"
                         "    path: " + h.path().string() + "/Disk/NWN/nwmain.exe\n    folder: " + h.path().string() +
                             "/Disk/NWN\n");
                 h.Write("Disk/NWN/nwncdkey.ini", kOriginalKey);
             },
             "Disk/NWN", "BDFHJLNP"},
        Case{"bottle_program_on_its_drive_c",
             [](const Home& h) {
                 h.EmptyPrefix(".local/share/bottles/bottles/Hry");
                 h.Write(".local/share/bottles/bottles/Hry/bottle.yml",
                         "Name: Hry\nExternal_Programs:\n  0b5d-41:\n    name: nwmain\n"
                         "    path: C:\\Hry\\NWN\\nwmain.exe\n");
                 h.Write(".local/share/bottles/bottles/Hry/drive_c/Hry/NWN/nwncdkey.ini", kOriginalKey);
             },
             ".local/share/bottles/bottles/Hry/drive_c/Hry/NWN", "BDFHJLNP"},
        // Windows names drives without case: "c:\\" is drive C: too.
        Case{"bottle_program_on_its_drive_c_in_lower_case",
             [](const Home& h) {
                 h.EmptyPrefix(".local/share/bottles/bottles/Hry");
                 h.Write(".local/share/bottles/bottles/Hry/bottle.yml",
                         "Name: Hry\nExternal_Programs:\n  0b5d-41:\n    name: nwmain\n"
                         "    path: c:/Hry/NWN/nwmain.exe\n");
                 h.Write(".local/share/bottles/bottles/Hry/drive_c/Hry/NWN/nwncdkey.ini", kOriginalKey);
             },
             ".local/share/bottles/bottles/Hry/drive_c/Hry/NWN", "BDFHJLNP"},
        Case{"wine_menu_entry_names_a_prefix_of_its_own",
             [](const Home& h) {
                 h.Write(".local/share/applications/wine/Programs/Neverwinter Nights/Neverwinter Nights.desktop",
                         "[Desktop Entry]\nName=Neverwinter Nights\nExec=env WINEPREFIX=\"" + h.path().string() +
                             "/.wine-nwn\" wine C:\\\\\\\\users\\\\\\\\Public\\\\\\\\Neverwinter\\\\ Nights.lnk\n"
                             "Type=Application\nStartupNotify=true\n");
                 h.OriginalGameIn(".wine-nwn");
             },
             ".wine-nwn/drive_c/NWN", "BDFHJLNP"},
        Case{"wine_menu_entry_path_holds_the_key",
             [](const Home& h) {
                 h.Write(".local/share/applications/wine/Programs/Hra.desktop",
                         "[Desktop Entry]\nName=Hra\nExec=env WINEPREFIX=\"/nowhere\" wine x.lnk\nPath=" +
                             h.path().string() + "/Hry/NWN\n");
                 h.Write("Hry/NWN/nwncdkey.ini", kOriginalKey);
             },
             "Hry/NWN", "BDFHJLNP"},
        Case{"menu_entry_path_through_the_prefixs_drive_link_is_shown_on_disk",
             [](const Home& h) {
                 h.Write(".local/share/applications/wine/Programs/Hra.desktop",
                         "[Desktop Entry]\nName=Hra\nExec=env WINEPREFIX=\"" + h.path().string() +
                             "/.wine-hry\" wine C:\\\\Hry\\\\NWN\\\\nwmain.exe\nPath=" + h.path().string() +
                             "/.wine-hry/dosdevices/c:/Hry/NWN\n");
                 h.EmptyPrefix(".wine-hry");
                 fs::create_directories(h.path() / ".wine-hry/dosdevices");
                 fs::create_directory_symlink("../drive_c", h.path() / ".wine-hry/dosdevices/c:");
                 h.Write(".wine-hry/drive_c/Hry/NWN/nwncdkey.ini", kOriginalKey);
             },
             ".wine-hry/drive_c/Hry/NWN", "BDFHJLNP"},
        Case{"wine_desktop_shortcut",
             [](const Home& h) {
                 h.Write("Desktop/NWN.desktop", "[Desktop Entry]\nName=NWN\nExec=env WINEPREFIX=\"" + h.path().string() +
                                                    "/Hry/prefix\" wine nwn.lnk\n");
                 h.EmptyPrefix("Hry/prefix");
                 h.EnhancedUserFolderIn("Hry/prefix/drive_c/users/hrac/Documents");
             },
             "Hry/prefix/drive_c/users/hrac/Documents/Neverwinter Nights", "UANPXTFW"},
        Case{"winetricks_prefix",
             [](const Home& h) { h.OriginalGameIn(".local/share/wineprefixes/hra"); },
             ".local/share/wineprefixes/hra/drive_c/NWN", "BDFHJLNP"},
        // A record that names a folder without a usable key is no find.
        Case{"recorded_program_folder_without_a_key",
             [](const Home& h) {
                 h.Write(".config/lutris/games/hra-1700000000.yml", "game:\n  exe: ~/Hry/NWN/nwmain.exe\n");
                 h.Write("Hry/NWN/nwncdkey.ini", "[CDKEY]\n");
             },
             kNone, "(none)"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Files someone else wrote, crafted or broken, before the game in a prefix
// that nothing names: each costs bounded time and memory, and the game is
// still found.
class HostileLauncherFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(HostileLauncherFileTest, CostBoundedWorkAndHideNothing)
{
    const Case& c = GetParam();
    Home home;
    c.build(home);
    home.OriginalGameIn(".PlayOnLinux/wineprefix/Other");  // unnamed, asked last
    ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        cfg("XDG_CONFIG_HOME", nullptr);

    const auto start = std::chrono::steady_clock::now();
    const std::optional<wxString> found = velinfo::testing::WithinTime(20s, [] { return velinfo::FindGameLocation(); });
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(found);
    EXPECT_EQ(velinfo::PathOf(*found), home.path() / (c.expected ? c.expected : ".PlayOnLinux/wineprefix/Other/drive_c/NWN"));
    EXPECT_EQ(velinfo::ReadPublicKey(*found).value_or("(none)"), c.key);
    // A coarse guard against unbounded work (without the search's budget the
    // worst of these take minutes); the budget itself counts work, never
    // time, and SearchBudgetTest checks each count. Under the sanitizers the
    // YAML budget alone takes about two seconds here.
    EXPECT_LT(took, 6s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// One non-Steam game in a shortcuts.vdf of `count` entries.
std::string ManyShortcuts(std::size_t count)
{
    std::string vdf = std::string("\0shortcuts\0", 11);
    for (std::size_t i = 0; i < count; ++i) {
        vdf += std::string("\0", 1) + std::to_string(i) + std::string("\0\x02" "appid\0", 8);
        vdf += std::string("\x15\xcd\x5b\xba", 4);  // 3126578453
        vdf += "\x08";
    }
    return vdf + "\x08\x08";
}

// A view called games, with Lutris' columns, over rows from `from`.
std::string GamesView(const std::string& from, const std::string& directory = "'/nowhere'")
{
    return "CREATE VIEW games AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
           "SELECT 'nwn' AS slug, 'NWN' AS name, " + directory + " AS directory, 'nwn' AS configpath, "
           "'wine' AS runner FROM r " + from + ";";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileLauncherFileTest,
    ::testing::Values(
        Case{"lutris_database_with_a_view_that_never_ends",
             [](const Home& h) { h.Database(".local/share/lutris/pga.db", GamesView("WHERE n < 0")); }, nullptr,
             "BDFHJLNP"},
        Case{"lutris_database_with_a_view_of_endless_rows",
             [](const Home& h) { h.Database(".local/share/lutris/pga.db", GamesView("")); }, nullptr, "BDFHJLNP"},
        Case{"lutris_database_with_a_view_of_huge_rows",
             [](const Home& h) {
                 h.Database(".local/share/lutris/pga.db",
                            GamesView("WHERE n <= 20", "printf('%.*c', 200000000, 'a')"));
             },
             nullptr, "BDFHJLNP"},
        Case{"lutris_database_whose_table_has_endless_text",
             [](const Home& h) {
                 h.Database(".local/share/lutris/pga.db",
                            "CREATE TABLE games (slug TEXT, name TEXT, configpath TEXT, runner TEXT, directory TEXT "
                            "GENERATED ALWAYS AS (printf('%.*c', 20000000, 'a')) VIRTUAL);"
                            "INSERT INTO games VALUES ('nwn', 'NWN', 'nwn', 'wine');");
             },
             nullptr, "BDFHJLNP"},
        Case{"lutris_database_in_wal_mode_names_the_game",
             [](const Home& h) {
                 h.Database(".local/share/lutris/pga.db",
                            "PRAGMA journal_mode=WAL; CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug "
                            "TEXT, runner TEXT, directory TEXT, configpath TEXT); INSERT INTO games (name, slug, "
                            "runner, directory, configpath) VALUES ('Neverwinter Nights', 'nwn', 'wine', '" +
                                h.path().string() + "/Games/gog/nwn', 'nwn-1');");
                 h.OriginalGameIn("Games/gog/nwn", "[CDKEY]\nKey1=ZYXWV-UTSRQ-PONML-KJIHG\n");
             },
             "Games/gog/nwn/drive_c/NWN", "YWUSQOMK"},
        Case{"steam_shortcuts_of_empty_entries_seen_through_ten_user_links",
             [](const Home& h) {
                 std::string vdf = std::string("\0shortcuts\0", 11);
                 while (vdf.size() < (4u << 20) - 8)
                     vdf += std::string("\0" "0\0\x08", 4);
                 h.Write(".local/share/Steam/userdata/1/config/shortcuts.vdf", vdf + "\x08");
                 for (int i = 2; i <= 11; ++i)
                     h.Link(".local/share/Steam/userdata/" + std::to_string(i), h.path().string() + "/.local/share/Steam/userdata/1");
             },
             nullptr, "BDFHJLNP"},
        Case{"steam_shortcuts_by_the_hundred_thousand_and_a_hundred_libraries",
             [](const Home& h) {
                 std::string libraries = "\"libraryfolders\" {";
                 for (int i = 0; i < 100; ++i) {
                     fs::create_directories(h.path() / ("lib" + std::to_string(i)));
                     libraries += " \"" + std::to_string(i) + "\" { \"path\" \"" + h.path().string() + "/lib" +
                                  std::to_string(i) + "\" }";
                 }
                 h.Write(".local/share/Steam/steamapps/libraryfolders.vdf", libraries + " }");
                 h.Write(".local/share/Steam/userdata/1/config/shortcuts.vdf", ManyShortcuts(300000));
             },
             nullptr, "BDFHJLNP"},
        Case{"lutris_yaml_nested_deep_seen_through_a_thousand_links",
             [](const Home& h) {
                 h.Write("deep.yml", "game: " + std::string((64u << 10) - 8, '['));
                 fs::create_directories(h.path() / ".config/lutris/games");
                 for (int i = 0; i < 1000; ++i)
                     fs::create_symlink(h.path() / "deep.yml",
                                        h.path() / ".config/lutris/games" / ("g" + std::to_string(i) + ".yml"));
             },
             nullptr, "BDFHJLNP"},
        Case{"a_bottle_named_for_the_game_among_ten_thousand",
             [](const Home& h) {
                 for (int i = 0; i < 10000; ++i)
                     fs::create_directories(h.path() / ".local/share/bottles/bottles" / ("Game " + std::to_string(i)));
                 h.OriginalGameIn(".local/share/bottles/bottles/zz NWN", "[CDKEY]\nKey1=ZYXWV-UTSRQ-PONML-KJIHG\n");
             },
             ".local/share/bottles/bottles/zz NWN/drive_c/NWN", "YWUSQOMK"},
        // Work that each file's bound allows, many times over: only the
        // search's budget ends it.
        Case{"a_thousand_long_lutris_files_each_just_fitting",
             [](const Home& h) {
                 std::string flow = "[a";
                 while (flow.size() < (64u << 10) - 8)
                     flow += ", a";
                 for (int i = 0; i < 1000; ++i)
                     h.Write(".config/lutris/games/game-" + std::to_string(i) + ".yml", flow + "]\n");
             },
             nullptr, "BDFHJLNP"},
        Case{"a_thousand_large_heroic_game_files_also_seen_through_flatpak",
             [](const Home& h) {
                 std::string pad = "[0";
                 while (pad.size() < (256u << 10) - 100)
                     pad += ",0";
                 for (int i = 0; i < 1000; ++i)
                     h.Write(".config/heroic/GamesConfig/g" + std::to_string(i) + ".json",
                             "{\"g" + std::to_string(i) + "\": {\"winePrefix\": \"/nowhere\", \"pad\": " + pad + "]}}");
                 h.Link(".var/app/com.heroicgameslauncher.hgl/config/heroic", h.path().string() + "/.config/heroic");
             },
             nullptr, "BDFHJLNP"},
        Case{"lutris_database_of_rows_too_long_to_keep",
             [](const Home& h) {
                 h.Database(".local/share/lutris/pga.db",
                            "CREATE TABLE games (slug TEXT, name TEXT, runner TEXT, directory TEXT, configpath TEXT);"
                            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 30) "
                            "INSERT INTO games SELECT 'x', printf('%.*c', 1000000, 'a'), 'wine', '/nowhere', 'x' "
                            "FROM r;");
             },
             nullptr, "BDFHJLNP"},
        Case{"a_registry_value_with_a_nul_hides_nothing_further_on",
             [](const Home& h) {
                 h.Write(".local/share/bottles/bottles/NWN-old/system.reg",
                         "WINE REGISTRY Version 2\n\n[Software\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n"
                         "\"Location\"=\"C:\\\\NWN\\\\nwncdkey.ini\\0old\"\n");
                 h.Write(".local/share/bottles/bottles/NWN-old/drive_c/NWN/nwncdkey.ini", kOriginalKey);
                 fs::create_directories(h.path() / ".local/share/bottles/bottles/NWN-old/dosdevices");
                 fs::create_directory_symlink("../drive_c", h.path() / ".local/share/bottles/bottles/NWN-old/dosdevices/c:");
             },
             nullptr, "BDFHJLNP"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A Proton prefix belongs to one Steam game: another game's is never opened,
// however many of them a player has. Opening is seen with inotify (the
// tests run as root, so permissions would prove nothing); the prefix's
// system.reg is a FIFO, so a reader would also hang on it.
TEST(GameSearch, AnotherSteamGamesProtonPrefixIsNeverOpened)
{
    Home home;
    const fs::path other = home.path() / Proton(".local/share/Steam", "1245620");
    home.Fifo(Proton(".local/share/Steam", "1245620") + "/system.reg");
    home.EnhancedUserFolderIn(Proton(".local/share/Steam", "1245620") + "/" + kProtonUser);
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    for (const fs::path& watched : {other, other / "system.reg", other / "drive_c"})
        ASSERT_GE(inotify_add_watch(watcher, watched.c_str(), IN_OPEN | IN_ACCESS), 0) << watched;
    ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        c("XDG_CONFIG_HOME", nullptr);

    EXPECT_FALSE(velinfo::testing::WithinTime(5s, [] { return velinfo::FindGameLocation(); }));
    char events[4096];
    EXPECT_LT(read(watcher, events, sizeof events), 0) << "the other game's prefix was opened";
    close(watcher);
}

// Prefixes whose system.reg is one file, linked (as a tool that merges
// equal files leaves them): it is read once in a search, however many
// prefixes hold it (inotify counts opens of the file, under every name).
TEST(GameSearch, ASystemRegSharedByLinkedPrefixesIsReadOnce)
{
    Home home;
    home.EmptyPrefix(".PlayOnLinux/wineprefix/A");
    for (const char* name : {"B", "C", "D"}) {
        fs::create_directories(home.path() / ".PlayOnLinux/wineprefix" / name);
        fs::create_hard_link(home.path() / ".PlayOnLinux/wineprefix/A/system.reg",
                             home.path() / ".PlayOnLinux/wineprefix" / name / "system.reg");
    }
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, (home.path() / ".PlayOnLinux/wineprefix/A/system.reg").c_str(), IN_OPEN), 0);
    ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        c("XDG_CONFIG_HOME", nullptr);

    EXPECT_FALSE(velinfo::testing::WithinTime(5s, [] { return velinfo::FindGameLocation(); }));
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watcher, events, sizeof events)) > 0;)
        for (char* at = events; at < events + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
            opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
    close(watcher);
    EXPECT_EQ(opens, 1);
}

// Heroic's files nest a few levels deep. One nested a million levels deep is
// none of its files and is passed over without building its tree (which took
// the parser seconds).
TEST(GameSearch, DeeplyNestedHeroicFilesArePassedOverAtOnce)
{
    Home home;
    home.Write(".config/heroic/gog_store/installed.json", std::string((4u << 20) - 1, '['));
    home.Write(".config/heroic/GamesConfig/1097893768.json", std::string((256u << 10) - 1, '{'));
    home.Write(".config/heroic/config.json", "{\"defaultSettings\": " + std::string(200000, '[') + "}");
    ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        c("XDG_CONFIG_HOME", nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(velinfo::testing::WithinTime(5s, [] { return velinfo::FindGameLocation(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

// A home whose name is not UTF-8 (a Latin-1 "José"): the folder shown goes
// back to the file system byte for byte, so F5 reads the key found there.
// A player with both editions: the build's edition (the server's) decides
// which key counts first; without one, the search's own order. Where only
// the other edition has a key, that one is shown.
TEST(GameSearch, TheEditionTheServerPlaysComesFirst)
{
    using velinfo::GameEdition;
    struct Row {
        const char* name;
        bool original, enhanced;  // in ~/.wine (the registry's C:\NWN), in ~/.local/share
        std::optional<GameEdition> preferred;
        const char* expected;
    };
    const Row rows[] = {
        {"both, no edition named", true, true, std::nullopt, ".wine/drive_c/NWN"},
        {"both, the server plays the Enhanced Edition", true, true, GameEdition::Enhanced,
         ".local/share/Neverwinter Nights"},
        {"both, the server plays 1.69", true, true, GameEdition::Original, ".wine/drive_c/NWN"},
        {"the original game only, the server plays the Enhanced Edition", true, false, GameEdition::Enhanced,
         ".wine/drive_c/NWN"},
        {"the Enhanced Edition only, the server plays 1.69", false, true, GameEdition::Original,
         ".local/share/Neverwinter Nights"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Home home;
        if (row.original)
            home.OriginalGameIn(".wine");
        if (row.enhanced)
            home.EnhancedUserFolderIn(".local/share");
        ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
            c("XDG_CONFIG_HOME", nullptr);
        const std::optional<wxString> found = velinfo::FindGameLocation(row.preferred);
        ASSERT_TRUE(found);
        EXPECT_EQ(velinfo::PathOf(*found), home.path() / row.expected);
    }
}

TEST(GameSearch, AHomeNamedInLatin1KeepsItsBytes)
{
    TempDir base;
    const fs::path home = base.path() / "Jos\xe9";
    ScopedEnv h("HOME", home.c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        c("XDG_CONFIG_HOME", nullptr);
    for (const char* keyFolder : {".wine/drive_c/NWN", ".local/share/Neverwinter Nights"}) {
        SCOPED_TRACE(keyFolder);
        fs::remove_all(home);
        if (keyFolder[1] == 'w') {
            base.Write("Jos\xe9/.wine/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\BioWare\\\\NWN\\\\"
                                                  "Neverwinter] 1\n\"Location\"=\"C:\\\\NWN\"\n");
            base.Write("Jos\xe9/.wine/drive_c/NWN/nwncdkey.ini", kOriginalKey);
            fs::create_directories(home / ".wine/dosdevices");
            fs::create_directory_symlink("../drive_c", home / ".wine/dosdevices/c:");
        } else {
            base.Write("Jos\xe9/.local/share/Neverwinter Nights/cdkey.ini", kEnhancedKey);
        }
        const std::optional<wxString> found = velinfo::FindGameLocation();
        ASSERT_TRUE(found);
        EXPECT_EQ(velinfo::PathOf(*found), fs::canonical(home / keyFolder));
        EXPECT_TRUE(velinfo::ReadPublicKey(*found));
    }
}

}  // namespace

namespace {

// Every launcher file is read once per search, however many names lead to
// it: Heroic's Flatpak folder as a link to the native one, a Lutris
// database under two names. Opening is seen with inotify.
TEST(GameSearch, EachLauncherFileIsReadOncePerSearch)
{
    Home home;
    home.Write(".config/heroic/GamesConfig/other.json", HeroicGameConfig("other", home.path().string() + "/p"));
    home.Write(".config/heroic/GamesConfig/1207658890.json", HeroicGameConfig("1207658890", "/nowhere"));
    home.Write(".config/heroic/config.json", "{\"defaultSettings\": {\"winePrefix\": \"/nowhere\"}}");
    home.Write(".config/heroic/gog_store/installed.json", "{\"installed\": []}");
    fs::create_directories(home.path() / ".var/app/com.heroicgameslauncher.hgl/config");
    fs::create_directory_symlink(home.path() / ".config/heroic",
                                 home.path() / ".var/app/com.heroicgameslauncher.hgl/config/heroic");
    home.Database(".local/share/lutris/pga.db",
                  "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, runner TEXT, directory TEXT, "
                  "configpath TEXT);");
    fs::create_directories(home.path() / ".var/app/net.lutris.Lutris/data");
    fs::create_directory_symlink(home.path() / ".local/share/lutris",
                                 home.path() / ".var/app/net.lutris.Lutris/data/lutris");
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    std::map<int, std::string> watched;
    for (const char* file : {".config/heroic/GamesConfig/other.json", ".config/heroic/GamesConfig/1207658890.json",
                             ".config/heroic/config.json", ".config/heroic/gog_store/installed.json",
                             ".local/share/lutris/pga.db"}) {
        const int wd = inotify_add_watch(watcher, (home.path() / file).c_str(), IN_OPEN);
        ASSERT_GE(wd, 0) << file;
        watched[wd] = file;
    }
    ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        c("XDG_CONFIG_HOME", nullptr);

    EXPECT_FALSE(velinfo::testing::WithinTime(5s, [] { return velinfo::FindGameLocation(); }));
    std::map<std::string, int> opened;
    alignas(inotify_event) char events[16384];
    for (ssize_t n; (n = read(watcher, events, sizeof events)) > 0;)
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            ++opened[watched[event->wd]];
            at += sizeof(inotify_event) + event->len;
        }
    close(watcher);
    for (const auto& [wd, file] : watched)
        EXPECT_EQ(opened[file], 1) << file;
}

}  // namespace

namespace {

// One budget for the whole search, each of its counts on its own: once one
// is spent no more launcher files are read, and the places already named
// are still looked at. Lutris' database is read first and names the game
// in one prefix; its .yml, read next, names another that would come first;
// a PlayOnLinux prefix is found by its folder alone.
struct BudgetCase {
    const char* name;
    velinfo::launchers::SearchLimits limits;
    const char* expected;
};
void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

velinfo::launchers::SearchLimits With(std::function<void(velinfo::launchers::SearchLimits&)> change)
{
    velinfo::launchers::SearchLimits limits;
    change(limits);
    return limits;
}

class SearchBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(SearchBudgetTest, PastItNoLauncherFileIsRead)
{
    Home home;
    const std::string at = home.path().string();
    // Two thousand native games before it: reading the table takes SQLite
    // more steps than it counts at a time.
    home.Database(".local/share/lutris/pga.db",
                  "CREATE TABLE games (slug TEXT, name TEXT, runner TEXT, directory TEXT, configpath TEXT);"
                  "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 2000) "
                  "INSERT INTO games SELECT 'native', 'Native', 'linux', '/nowhere', 'native' FROM r;"
                  "INSERT INTO games VALUES ('tool', 'Tool', 'wine', '" + at + "/Games/from-database', 'tool-1');");
    home.Write(".config/lutris/games/other-1.yml", "game:\n  prefix: " + at + "/Games/from-yml\n");
    home.OriginalGameIn("Games/from-database", "[CDKEY]\nKey1=ZYXWV-UTSRQ-PONML-KJIHG\n");
    home.OriginalGameIn("Games/from-yml");
    home.OriginalGameIn(".PlayOnLinux/wineprefix/Other", "[CDKEY]\nKey1=QWERT-YUIOP-ASDFG-HJKLZ\n");
    ScopedEnv h("HOME", home.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        c("XDG_CONFIG_HOME", nullptr);

    const std::optional<wxString> found = velinfo::FindGameLocation(GetParam().limits);
    ASSERT_TRUE(found);
    EXPECT_EQ(velinfo::PathOf(*found), home.path() / GetParam().expected / "drive_c/NWN");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, SearchBudgetTest,
    ::testing::Values(
        BudgetCase{"within_it", {}, "Games/from-yml"},
        BudgetCase{"one_file", With([](auto& l) { l.files = 1; }), "Games/from-database"},
        BudgetCase{"a_few_bytes", With([](auto& l) { l.bytes = 100; }), "Games/from-database"},
        BudgetCase{"no_yaml", With([](auto& l) { l.yamlBytes = 0; }), "Games/from-database"},
        BudgetCase{"one_entry", With([](auto& l) { l.entries = 1; }), "Games/from-database"},
        BudgetCase{"few_database_steps", With([](auto& l) { l.databaseSteps = 1; }), ".PlayOnLinux/wineprefix/Other"}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

}  // namespace
