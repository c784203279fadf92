// The search against a plain model of where launchers and Wine keep games,
// on homes made at random: launchers there or not, their records naming
// the game or not, places named twice, registry entries good, stale,
// missing or relative, key files good, empty, keyless or missing, and odd
// names. Each launcher's rule in the model comes from that launcher's own
// code (cited where it is written down), not from velinfo's README. The
// model has no caps and no clock, only the order and the rules. On a
// difference the test prints the smallest home that still shows it.
//
// VELINFO_MODEL_HOMES sets how many homes (scripts/test runs the default,
// scripts/fuzz many more); VELINFO_MODEL_SEED the first seed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "game/game_location.h"
#include "platform/path.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using velinfo::testing::ScopedEnv;
using velinfo::testing::TempDir;

// What a key file holds.
enum class Key { None, Good, Empty, NoKeyLine, SettingsOnly };
// What the original game's registry entry says.
enum class Entry { None, Folder, Missing, Relative };

// What a Wine prefix holds.
struct Prefix {
    Entry entry = Entry::None;
    Key folderKey = Key::None;  // in C:\NWN when the entry names it
    Key userKey = Key::None;    // in the Enhanced Edition's user folder
    std::string users = "users";
    std::string user = "steamuser";
    std::string documents = "Documents";
};

// Where a place comes from: the search's steps and the launchers.
enum class From {
    DefaultPrefix,
    UserFolder,      // the Enhanced Edition's own user folder (name: which)
    SteamGame,       // the Enhanced Edition's Proton prefix
    SteamShortcut,   // a non-Steam game (name: its shortcut's name)
    SteamLeftover,   // a non-Steam game's prefix no shortcut lists
    LutrisFile,      // a .yml naming a prefix (name: the file's name)
    LutrisDatabase,  // a database row only (name: slug and name)
    Bottle,
    PlayOnLinux,
    HeroicInstall,   // GOG's install_path of the game (a game folder)
    HeroicConfig,    // GamesConfig/<name>.json naming a prefix
    HeroicTitled,    // Heroic's own prefix folder named by title
    CrossOver,
    // What launchers record of the game's program. (A seed picks among all
    // kinds: adding one gives every seed another home. A difference is
    // reported as the home's files, which stay a fixture; a seed alone does
    // not.)
    ShortcutProgram,   // a non-Steam shortcut's Exe, beside the key file
    ShortcutCompat,    // a shortcut whose launch options name its prefix
    SteamWordLeftover, // compatdata/<words>/pfx that no shortcut names
    LutrisProgram,     // a .yml with game: exe: only, beside the key file
    LutrisDerived,     // a .yml with game: exe: inside a prefix, no prefix:
    BottleElsewhere,   // a bottle made in another folder (placeholder.yml)
    BottleProgram,     // a program added to a bottle, from a Linux folder
    WineMenu,          // Wine's menu entry for a prefix of its own
    WineMenuPath,      // Wine's menu entry whose Path holds the key file
    Winetricks,
    // The desktop's general records, and the launchers that need no more.
    MenuPath,          // a launcher's menu entry, Path= the game's folder (Minigalaxy)
    MenuProgram,       // a menu entry whose Exec names the game's own program
    DesktopShortcut,   // a shortcut on the desktop user-dirs.dirs names (~/Plocha)
    ShapedPrefix,      // a prefix where a launcher makes them (elsewhere: which)
    MinigalaxyGame,    // a game folder of Minigalaxy's install folder
    MinigalaxyPrefix,  // such a folder's prefix/
    FaugusGame,        // games.json naming a prefix (name: its title; elsewhere: not ~/Faugus)
    Shapeless,         // a folder among those prefixes without system.reg: none
    HeroicAdded,       // a game added with Heroic's "Add Game" (name: its title)
    BottlesUmu,        // a game Bottles runs with umu, its executable beside the key
    Last = BottlesUmu,
};

// Kinds whose place is a game folder (the key file in it), not a prefix.
bool IsGameFolder(From from)
{
    return from == From::HeroicInstall || from == From::ShortcutProgram || from == From::LutrisProgram ||
           from == From::BottleProgram || from == From::WineMenuPath || from == From::MenuPath ||
           from == From::MenuProgram || from == From::MinigalaxyGame || from == From::HeroicAdded ||
           from == From::BottlesUmu;
}

// One thing in the home. Items that name a prefix either own a folder of
// their own, or name another item's (`alias`): a place named twice.
struct Item {
    From from;
    std::string name;
    std::uint32_t appId = 0;
    int alias = -1;  // index of the item whose folder this one names
    Prefix prefix;
    Key key = Key::None;  // game folders and user folders
    // Steam's own game: in a library listed in config/ (1) or steamapps/
    // (2) instead of Steam's folder (0); a bottle: in the folder of the
    // Bottles Directory setting.
    int elsewhere = 0;
};

struct HomePlan {
    std::vector<Item> items;
    // Links as players have them: ~/.steam/steam to Steam's folder, and
    // Heroic's Flatpak folder to its native one.
    bool steamLink = false;
    bool heroicLink = false;
};

bool NamesGame(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("neverwinter") != std::string::npos || name.find("nwn") != std::string::npos;
}

// The Enhanced Edition's user folders of step 4: native, Steam's Flatpak,
// and the desktop's Documents (user-dirs.dirs names ~/Dokumenty).
const char* const kUserFolders[] = {".local/share/Neverwinter Nights",
                                    ".var/app/com.valvesoftware.Steam/.local/share/Neverwinter Nights",
                                    "Dokumenty/Neverwinter Nights"};
const char* const kUserFolderNames[] = {"native", "flatpak", "documents"};

int UserFolderIndex(const std::string& name)
{
    for (int i = 0; i < 3; ++i)
        if (name == kUserFolderNames[i])
            return i;
    return 0;
}

// Where launchers make prefixes when the player names none (umu_run.py
// check_env; faugus/path_manager.py PREFIXES_DIR; PortProton's start.sh
// link; Phoenicis' application.user.containers/wineprefix; Bottles'
// umu/repository.py prefixes_root), in the search's order.
const char* const kShapeFolders[] = {"Games/umu", "Faugus", "PortProton/data/prefixes",
                                     ".Phoenicis/containers/wineprefix", ".local/share/bottles/umu/prefixes"};

// Where each item's own folder is, below the home.
std::string FolderOf(const HomePlan& plan, std::size_t index)
{
    const Item& item = plan.items[index];
    if (item.alias >= 0)
        return FolderOf(plan, static_cast<std::size_t>(item.alias));
    const std::string n = std::to_string(index);
    switch (item.from) {
    case From::DefaultPrefix: return ".wine";
    case From::UserFolder: return kUserFolders[UserFolderIndex(item.name)];
    case From::ShapedPrefix: return std::string(kShapeFolders[item.elsewhere]) + "/" + item.name;
    case From::MinigalaxyGame: return (item.elsewhere ? "Hry GOG/" : "GOG Games/") + item.name;
    case From::MinigalaxyPrefix: return (item.elsewhere ? "Hry GOG/" : "GOG Games/") + item.name + "/prefix";
    case From::FaugusGame: return (item.elsewhere ? "Hry/" : "Faugus/") + item.name;
    case From::Shapeless: return std::string(kShapeFolders[item.elsewhere]) + "/" + item.name;
    case From::SteamGame:
        // 3: a library Steam's Flatpak made in its own home (--persist=.).
        return std::string(item.elsewhere == 3 ? ".var/app/com.valvesoftware.Steam/" : "") +
               std::string(item.elsewhere ? "SteamLibrary" + std::to_string(item.elsewhere) : ".local/share/Steam") +
               "/steamapps/compatdata/704450/pfx";
    case From::ShortcutCompat:
    case From::SteamWordLeftover: return ".local/share/Steam/steamapps/compatdata/" + item.name + "/pfx";
    case From::SteamShortcut:
    case From::SteamLeftover: return ".local/share/Steam/steamapps/compatdata/" + std::to_string(item.appId) + "/pfx";
    case From::Bottle: return (item.elsewhere ? "Lahve/" : ".local/share/bottles/bottles/") + item.name;
    case From::WineMenu: return ".wine-" + n;
    case From::Winetricks: return ".local/share/wineprefixes/" + item.name;
    case From::PlayOnLinux: return ".PlayOnLinux/wineprefix/" + item.name;
    case From::HeroicTitled: return "Games/Heroic/Prefixes/" + item.name;
    case From::CrossOver: return ".cxoffice/" + item.name;
    default: return "Games/place " + n;
    }
}

// ---- The model: the launchers' rules, read as plainly as they are written.

struct Model {
    const HomePlan& plan;
    std::set<std::string> looked;
    std::vector<std::string> stored;  // registry entries met, as folders
    std::vector<bool> storedExists;
    std::vector<bool> storedShown;  // absolute (relative ones are never shown)
    std::optional<std::string> keyless;

    static bool Keyless(Key key) { return key == Key::Empty || key == Key::NoKeyLine || key == Key::SettingsOnly; }

    std::optional<std::string> UserFolderIn(const std::string& folder, const Prefix& prefix)
    {
        const std::string user = folder + "/drive_c/" + prefix.users + "/" + prefix.user + "/" + prefix.documents +
                                 "/Neverwinter Nights";
        if (prefix.userKey == Key::Good)
            return user;
        if (!keyless && Keyless(prefix.userKey))
            keyless = user;
        return std::nullopt;
    }

    std::optional<std::string> RegistryIn(const std::string& folder, const Prefix& prefix)
    {
        switch (prefix.entry) {
        case Entry::None: return std::nullopt;
        case Entry::Folder:
            if (prefix.folderKey == Key::Good)
                return folder + "/drive_c/NWN";
            stored.push_back(folder + "/drive_c/NWN");
            storedExists.push_back(true);
            storedShown.push_back(true);
            return std::nullopt;
        case Entry::Missing:
            stored.push_back(folder + "/drive_c/Gone");
            storedExists.push_back(false);
            storedShown.push_back(true);
            return std::nullopt;
        case Entry::Relative:
            stored.push_back("NWN");
            storedExists.push_back(false);
            storedShown.push_back(false);
            return std::nullopt;
        }
        return std::nullopt;
    }

    // A Wine prefix: its registry entry, then its user folder; once.
    std::optional<std::string> LookInPrefix(std::size_t index)
    {
        const std::string folder = FolderOf(plan, index);
        const std::size_t owner = Owner(index);
        if (!looked.insert(folder).second || !Exists(owner))
            return std::nullopt;
        const Prefix& prefix = plan.items[owner].prefix;
        if (auto found = RegistryIn(folder, prefix))
            return found;
        return UserFolderIn(folder, prefix);
    }

    std::size_t Owner(std::size_t index) const
    {
        while (plan.items[index].alias >= 0)
            index = static_cast<std::size_t>(plan.items[index].alias);
        return index;
    }
    // Only items that own a folder make one; Lutris' and Heroic's records
    // may name the folder of an item that is not a prefix at all.
    bool Exists(std::size_t owner) const
    {
        const From from = plan.items[owner].from;
        return from != From::UserFolder && !IsGameFolder(from);
    }

    // The sources' places in their order: those named for the game, or the
    // others (all named ones are looked at first: velinfo's own rule).
    std::vector<std::size_t> Places(bool named) const
    {
        std::vector<std::size_t> order;
        const auto take = [&](std::initializer_list<From> froms, auto&& isNamed, auto&& key) {
            std::vector<std::size_t> these;
            for (std::size_t i = 0; i < plan.items.size(); ++i)
                if (std::find(froms.begin(), froms.end(), plan.items[i].from) != froms.end() &&
                    isNamed(plan.items[i]) == named)
                    these.push_back(i);
            std::stable_sort(these.begin(), these.end(),
                             [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
            order.insert(order.end(), these.begin(), these.end());
        };
        const auto byName = [&](std::size_t i) { return plan.items[i].name; };
        const auto byFile = [&](const char* extension) {
            return [this, extension](std::size_t i) { return plan.items[i].name + extension; };
        };
        // GOG's ids: the original game's first, then the Enhanced Edition's.
        const auto gogOrder = [&](std::size_t i) {
            return IsGogId(plan.items[i].name) ? std::to_string(plan.items[i].name != "1207658890")
                                               : plan.items[i].name + ".json";
        };
        const auto asListed = [](std::size_t i) { return i; };
        const auto always = [](const Item&) { return true; };
        const auto byItsName = [](const Item& item) { return NamesGame(item.name); };
        // The desktop's menu entries (GLib's desktop files): those below
        // applications/ by file name, then its folders' (Wine's menu
        // builder writes wine/Programs/, winemenubuilder.c
        // write_desktop_entry), then the desktop user-dirs.dirs names; each
        // entry's Path, its programs' folders, then its WINEPREFIX.
        take({From::MenuPath, From::MenuProgram, From::WineMenu, From::WineMenuPath, From::DesktopShortcut}, byItsName,
             [&](std::size_t i) { return MenuFile(i); });
        // Prefixes by their shape where launchers make them: each folder in
        // its order, those named for the game by their folder first.
        {
            std::vector<std::pair<std::string, std::size_t>> shaped;
            for (std::size_t i = 0; i < plan.items.size(); ++i) {
                if (plan.items[i].alias >= 0 || !Exists(i) || plan.items[i].from == From::Shapeless)
                    continue;
                const std::string folder = FolderOf(plan, i);
                for (std::size_t k = 0; k < std::size(kShapeFolders); ++k) {
                    const std::string root = std::string(kShapeFolders[k]) + "/";
                    const std::string rest = folder.substr(0, root.size()) == root ? folder.substr(root.size()) : "";
                    if (!rest.empty() && rest.find('/') == std::string::npos && NamesGame(rest) == named)
                        shaped.emplace_back(std::to_string(k) + "/" + rest, i);
                }
            }
            std::sort(shaped.begin(), shaped.end());
            for (const auto& [key, i] : shaped)
                order.push_back(i);
        }
        // Steam: the game's own prefix, in Steam's folder, then in the
        // libraries its lists name; the shortcuts as listed, whatever their
        // id (each shortcut's Exe, StartDir and launch options' prefix, then
        // the app's prefix: Steam's shortcuts.vdf keys, and Proton's
        // STEAM_COMPAT_DATA_PATH; a shortcut's id 0, as tools write it,
        // changes nothing of that: velinfo's own rule);
        // then prefixes no shortcut lists, by folder name: numbered ones
        // never named, those named in words by their name.
        take({From::SteamGame}, always, [&](std::size_t i) { return plan.items[i].elsewhere; });
        take({From::SteamShortcut, From::ShortcutProgram, From::ShortcutCompat}, byItsName, asListed);
        take({From::SteamLeftover, From::SteamWordLeftover},
             [](const Item& item) { return item.from == From::SteamWordLeftover && NamesGame(item.name); },
             [&](std::size_t i) {
                 const Item& item = plan.items[i];
                 return item.from == From::SteamLeftover ? std::to_string(item.appId) : item.name;
             });
        // Lutris: its files by name (each its prefix, else the one Lutris
        // finds from the program, lutris/util/wine/prefix.py find_prefix;
        // then the program's folder), then the database's rows as stored.
        take({From::LutrisFile, From::LutrisProgram, From::LutrisDerived}, byItsName, byFile(".yml"));
        take({From::LutrisDatabase}, byItsName, asListed);
        // Bottles (bottles/backend/managers/manager.py): the folder the
        // Bottles Directory setting names, then the usual one; in each,
        // bottles named for the game by their folder first; a bottle made
        // elsewhere where its placeholder points; its added programs after it.
        take({From::Bottle, From::BottleElsewhere, From::BottleProgram}, byItsName, [&](std::size_t i) {
            const Item& item = plan.items[i];
            return std::to_string(!item.elsewhere) + std::to_string(!NamesGame(item.name)) + item.name;
        });
        // Bottles' umu games (umu/repository.py, config_path: umu/games/<id>/
        // game.yml; models.py UmuGame: executable), by their folder.
        take({From::BottlesUmu}, byItsName, [&](std::size_t i) { return UmuId(i); });
        take({From::PlayOnLinux}, byItsName, byName);
        // Minigalaxy (config.py install_dir, else ~/GOG Games; game.py
        // set_install_dir; installer.py extract_by_wine's prefix/): the
        // configured folder, then the default one; in each, folders named
        // for the game first, each a game folder, then its prefix/.
        take({From::MinigalaxyGame, From::MinigalaxyPrefix}, byItsName, [&](std::size_t i) {
            return std::to_string(!plan.items[i].elsewhere) + plan.items[i].name;
        });
        // Faugus (games.json, utils.py GAME_FIELDS): each game as listed,
        // named by its title, its program's folder, then its prefix.
        take({From::FaugusGame}, byItsName, asListed);
        // Heroic: GOG's install folders and the game's own configs name the
        // game; other games' configs by file name; then its title folders.
        take({From::HeroicInstall}, always, asListed);
        // Games added with "Add Game" (sideload/library.ts, addNewApp:
        // folder_name) by their title, after the game's own configs and
        // before other games'.
        const auto isGog = [](const Item& item) { return IsGogId(item.name); };
        if (named) {
            take({From::HeroicConfig}, isGog, gogOrder);
            take({From::HeroicAdded}, byItsName, asListed);
        } else {
            take({From::HeroicAdded}, byItsName, asListed);
            take({From::HeroicConfig}, isGog, gogOrder);
        }
        take({From::HeroicTitled}, byItsName, byName);
        take({From::CrossOver}, byItsName, byName);
        // Winetricks' prefixes by name.
        take({From::Winetricks}, byItsName, byName);
        return order;
    }

    // Where a menu entry is, as the search reads them: applications/'s own
    // files, then its folders', then the desktop's.
    std::string MenuFile(std::size_t i) const
    {
        const From from = plan.items[i].from;
        const char* group = from == From::MenuPath || from == From::MenuProgram ? "0" : from == From::DesktopShortcut ? "2" : "1";
        return group + plan.items[i].name + "-" + std::to_string(i) + ".desktop";
    }

    static std::string UmuId(std::size_t i)
    {
        std::string id = std::to_string(i);
        return std::string(8 - id.size(), '0') + id;
    }

    static bool IsGogId(const std::string& name) { return name == "1207658890" || name == "1097893768"; }

    std::optional<std::string> Find()
    {
        std::optional<std::size_t> defaultPrefix;
        for (std::size_t i = 0; i < plan.items.size(); ++i)
            if (plan.items[i].from == From::DefaultPrefix)
                defaultPrefix = i;
        // 1 and 2: the default prefix's registry entry, then its user folder.
        if (defaultPrefix)
            if (auto found = LookInPrefix(*defaultPrefix))
                return found;
        // 4: the Enhanced Edition's own user folders.
        for (const char* which : kUserFolderNames)
            for (const Item& item : plan.items)
                if (item.from == From::UserFolder && item.name == which) {
                    if (item.key == Key::Good)
                        return kUserFolders[UserFolderIndex(item.name)];
                    if (!keyless && Keyless(item.key))
                        keyless = kUserFolders[UserFolderIndex(item.name)];
                }
        // 5: the launchers, the places named for the game first.
        for (const bool named : {true, false})
            for (const std::size_t i : Places(named)) {
                if (IsGameFolder(plan.items[i].from)) {
                    if (looked.insert(FolderOf(plan, i)).second && plan.items[i].key == Key::Good)
                        return FolderOf(plan, i);
                    continue;
                }
                if (auto found = LookInPrefix(i))
                    return found;
            }
        // No key anywhere.
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (storedExists[i])
                return stored[i];
        if (keyless)
            return keyless;
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (storedShown[i])
                return stored[i];
        return std::nullopt;
    }
};

// ---- Making the home on disk, as the launchers and Wine write it.

std::string KeyFileText(Key key, bool enhanced)
{
    switch (key) {
    case Key::Good:
        return enhanced ? "[NWN1]\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\n"
                        : "[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n";
    case Key::Empty: return enhanced ? "[NWN1]\nYourKey=\n" : "[CDKEY]\nKey1=\n";
    case Key::NoKeyLine: return enhanced ? "[NWN1]\n" : "[CDKEY]\n";
    default: return {};
    }
}

void WriteKey(const TempDir& dir, const std::string& folder, Key key, bool enhanced)
{
    if (key == Key::None)
        return;
    if (key == Key::SettingsOnly)
        dir.Write(folder + "/nwn.ini", "[Game Options]\n");
    else
        dir.Write(folder + (enhanced ? "/cdkey.ini" : "/nwncdkey.ini"), KeyFileText(key, enhanced));
}

void WritePrefix(const TempDir& dir, const std::string& folder, const Prefix& prefix, bool shaped = true)
{
    std::string reg = "WINE REGISTRY Version 2\n";
    const char* location = prefix.entry == Entry::Folder    ? "C:\\\\NWN"
                           : prefix.entry == Entry::Missing ? "C:\\\\Gone"
                                                            : "NWN";
    if (prefix.entry != Entry::None)
        reg += "\n[Software\\\\Wow6432Node\\\\BioWare\\\\NWN\\\\Neverwinter] 1\n\"Location\"=\"" +
               std::string(location) + "\"\n";
    if (shaped)
        dir.Write(folder + "/system.reg", reg);
    fs::create_directories(dir.path() / folder / "dosdevices");
    fs::create_directory_symlink("../drive_c", dir.path() / folder / "dosdevices/c:");
    if (prefix.entry == Entry::Folder) {
        fs::create_directories(dir.path() / folder / "drive_c/NWN");
        WriteKey(dir, folder + "/drive_c/NWN", prefix.folderKey, false);
    }
    const std::string user = folder + "/drive_c/" + prefix.users + "/" + prefix.user + "/" + prefix.documents;
    fs::create_directories(dir.path() / user);
    WriteKey(dir, user + "/Neverwinter Nights", prefix.userKey, true);
}

// Steam's shortcuts.vdf as Steam writes it: Exe and StartDir in quotes.
std::string ShortcutsFile(const HomePlan& plan, const std::string& home)
{
    const auto text = [](const char* key, const std::string& value) {
        return "\x01" + std::string(key) + std::string(1, '\0') + value + std::string(1, '\0');
    };
    std::string vdf("\0shortcuts\0", 11);
    int n = 0;
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const Item& item = plan.items[index];
        if (item.from != From::SteamShortcut && item.from != From::ShortcutProgram && item.from != From::ShortcutCompat)
            continue;
        vdf += std::string(1, '\0') + std::to_string(n++) + std::string("\0\x02" "appid\0", 8);
        for (int i = 0; i < 4; ++i)
            vdf += static_cast<char>(item.appId >> (8 * i) & 0xFF);
        vdf += text("AppName", item.name);
        // A launcher's shortcut names its prefix only in its launch options.
        const std::string program = item.from == From::ShortcutProgram  ? home + "/" + FolderOf(plan, index) + "/nwmain.exe"
                                    : item.from == From::ShortcutCompat ? "/usr/games/launcher"
                                                                        : "C:\\Games\\game.exe";
        vdf += text("Exe", "\"" + program + "\"");
        vdf += text("StartDir", "\"\"");
        if (item.from == From::ShortcutCompat)
            vdf += text("LaunchOptions", "STEAM_COMPAT_DATA_PATH=\"" + home + "/.local/share/Steam/steamapps/compatdata/" +
                                             item.name + "/\" %command%");
        vdf += "\x08";
    }
    return vdf + "\x08\x08";
}

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void MakeHome(const TempDir& dir, const HomePlan& plan)
{
    const std::string home = dir.path().string();
    std::string installed, faugus, added;
    bool lutrisRows = false;
    dir.Write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Plocha\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n");
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const Item& item = plan.items[i];
        const std::string folder = FolderOf(plan, i);
        if (item.alias < 0) {
            if (item.from == From::UserFolder || IsGameFolder(item.from)) {
                fs::create_directories(dir.path() / folder);
                WriteKey(dir, folder, item.key, item.from == From::UserFolder);
            } else {
                WritePrefix(dir, folder, item.prefix, item.from != From::Shapeless);
            }
        }
        switch (item.from) {
        case From::LutrisFile:
            dir.Write(".config/lutris/games/" + item.name + ".yml",
                      "game:\n  exe: drive_c/game.exe\n  prefix: " + home + "/" + folder + "\nwine:\n  version: x\n");
            break;
        case From::LutrisDatabase: lutrisRows = true; break;
        case From::LutrisProgram:
            dir.Write(".config/lutris/games/" + item.name + ".yml",
                      "game:\n  exe: " + home + "/" + folder + "/nwmain.exe\nrunner: wine\n");
            break;
        case From::LutrisDerived:
            // Lutris' is_prefix: drive_c and user.reg.
            dir.Write(folder + "/user.reg", "WINE REGISTRY Version 2\n");
            dir.Write(".config/lutris/games/" + item.name + ".yml",
                      "game:\n  exe: " + home + "/" + folder + "/drive_c/Games/game.exe\nrunner: wine\n");
            break;
        case From::SteamGame:
            if (item.elsewhere) {
                // The list that names the library, and the other, stale one.
                const std::string vdf = "\"libraryfolders\"\n{\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + home +
                                        "/SteamLibrary" + std::to_string(item.elsewhere) + "\"\n\t}\n}\n";
                const std::string stale = "\"libraryfolders\"\n{\n}\n";
                dir.Write(".local/share/Steam/config/libraryfolders.vdf", item.elsewhere == 1 ? vdf : stale);
                dir.Write(".local/share/Steam/steamapps/libraryfolders.vdf", item.elsewhere == 2 ? vdf : stale);
                if (item.elsewhere == 3)
                    dir.Write(".var/app/com.valvesoftware.Steam/.local/share/Steam/config/libraryfolders.vdf", vdf);
            }
            break;
        case From::Bottle:
            if (item.elsewhere)
                dir.Write(".local/share/bottles/data.yml", "custom_bottles_path: " + home + "/Lahve\n");
            break;
        case From::BottleElsewhere:
            dir.Write(".local/share/bottles/bottles/" + item.name + "/placeholder.yml", "Path: " + home + "/" + folder + "\n");
            break;
        case From::BottleProgram:
            dir.Write(".local/share/bottles/bottles/" + item.name + "/bottle.yml",
                      "Name: " + JsonText(item.name) + "\nExternal_Programs:\n  6f1c0e3a:\n    executable: nwmain.exe\n"
                      "    name: " + JsonText(item.name) + "\n    path: " + JsonText(home + "/" + folder + "/nwmain.exe") +
                      "\n    folder: " + JsonText(home + "/" + folder) + "\n");
            break;
        case From::WineMenu:
            dir.Write(".local/share/applications/wine/Programs/" + item.name + "-" + std::to_string(i) + ".desktop",
                      "[Desktop Entry]\nName=" + item.name + "\nExec=env WINEPREFIX=\"" + home + "/" + folder +
                          "\" wine C:\\\\\\\\users\\\\\\\\Public\\\\\\\\Desktop\\\\\\\\game.lnk\nType=Application\n");
            break;
        case From::WineMenuPath:
            dir.Write(".local/share/applications/wine/Programs/" + item.name + "-" + std::to_string(i) + ".desktop",
                      "[Desktop Entry]\nName=" + item.name + "\nExec=wine game.exe\nPath=" + home + "/" + folder + "\n");
            break;
        case From::MenuPath:
            dir.Write(".local/share/applications/" + item.name + "-" + std::to_string(i) + ".desktop",
                      "[Desktop Entry]\nType=Application\nExec=\"" + home + "/" + folder + "/start.sh\"\nPath=" + home +
                          "/" + folder + "\nName=" + item.name + "\n");
            break;
        case From::MenuProgram:
            dir.Write(".local/share/applications/" + item.name + "-" + std::to_string(i) + ".desktop",
                      "[Desktop Entry]\nType=Application\nName=" + item.name + "\nExec=\"" + home + "/" + folder +
                          "/nwmain\" %U\n");
            break;
        case From::DesktopShortcut:
            dir.Write("Plocha/" + item.name + "-" + std::to_string(i) + ".desktop",
                      "[Desktop Entry]\nName=" + item.name + "\nExec=env WINEPREFIX=\"" + home + "/" + folder +
                          "\" wine C:\\\\\\\\users\\\\\\\\Public\\\\\\\\Desktop\\\\\\\\game.lnk\nType=Application\n");
            break;
        case From::MinigalaxyGame:
        case From::MinigalaxyPrefix:
            if (item.elsewhere)
                dir.Write(".config/minigalaxy/config.json", "{\"install_dir\": " + JsonText(home + "/Hry GOG") + "}");
            break;
        case From::HeroicAdded:
            added += std::string(added.empty() ? "" : ", ") + "{\"app_name\": \"added" + std::to_string(i) +
                     "\", \"title\": " + JsonText(item.name) + ", \"runner\": \"sideload\", \"install\": {\"executable\": " +
                     JsonText(home + "/" + folder + "/nwmain.exe") + "}, \"folder_name\": " + JsonText(home + "/" + folder) + "}";
            break;
        case From::BottlesUmu:
            dir.Write(".local/share/bottles/umu/games/" + Model::UmuId(i) + "/game.yml",
                      "schema_version: 1\nname: " + JsonText(item.name) + "\nexecutable: " +
                          JsonText(home + "/" + folder + "/nwmain.exe") + "\nprefix:\n  path: prefixes/" + Model::UmuId(i) +
                          "\n  managed: true\nproton: GE-Proton\n");
            break;
        case From::FaugusGame:
            faugus += std::string(faugus.empty() ? "" : ", ") + "{\"title\": " + JsonText(item.name) +
                      ", \"path\": " + JsonText(home + "/" + folder + "/drive_c/Games/game.exe") +
                      ", \"prefix\": " + JsonText(home + "/" + folder) + "}";
            break;
        case From::HeroicInstall:
            installed += std::string(installed.empty() ? "" : ", ") + "{\"appName\": \"" + item.name +
                         "\", \"install_path\": " + JsonText(home + "/" + folder) + "}";
            break;
        case From::HeroicConfig:
            dir.Write(".config/heroic/GamesConfig/" + item.name + ".json",
                      "{" + JsonText(item.name) + ": {\"winePrefix\": " + JsonText(home + "/" + folder) + "}}");
            break;
        default: break;
        }
    }
    if (plan.steamLink) {
        fs::create_directories(dir.path() / ".local/share/Steam");
        fs::create_directories(dir.path() / ".steam");
        fs::create_directory_symlink(dir.path() / ".local/share/Steam", dir.path() / ".steam/steam");
    }
    if (plan.heroicLink) {
        fs::create_directories(dir.path() / ".config/heroic");
        fs::create_directories(dir.path() / ".var/app/com.heroicgameslauncher.hgl/config");
        fs::create_directory_symlink(dir.path() / ".config/heroic",
                                     dir.path() / ".var/app/com.heroicgameslauncher.hgl/config/heroic");
    }
    if (std::any_of(plan.items.begin(), plan.items.end(), [](const Item& i) {
            return i.from == From::SteamShortcut || i.from == From::ShortcutProgram || i.from == From::ShortcutCompat;
        }))
        dir.Write(".local/share/Steam/userdata/1/config/shortcuts.vdf", ShortcutsFile(plan, home));
    if (!installed.empty())
        dir.Write(".config/heroic/gog_store/installed.json", "{\"installed\": [" + installed + "]}");
    if (!added.empty())
        dir.Write(".config/heroic/sideload_apps/library.json", "{\"games\": [" + added + "]}");
    if (!faugus.empty())
        dir.Write(".local/share/faugus-launcher/games.json", "[" + faugus + "]");
    if (lutrisRows) {
        fs::create_directories(dir.path() / ".local/share/lutris");
        sqlite3* db = nullptr;
        sqlite3_open((dir.path() / ".local/share/lutris/pga.db").c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, runner TEXT, "
                         "directory TEXT, configpath TEXT)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO games (name, slug, runner, directory, configpath) VALUES (?, ?, 'wine', ?, ?)",
                           -1, &insert, nullptr);
        for (std::size_t i = 0; i < plan.items.size(); ++i) {
            if (plan.items[i].from != From::LutrisDatabase)
                continue;
            const std::string directory = home + "/" + FolderOf(plan, i);
            const std::string config = "row-" + std::to_string(i);
            sqlite3_bind_text(insert, 1, plan.items[i].name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, plan.items[i].name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, directory.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, config.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
}

// ---- Random homes.

class Generator {
public:
    explicit Generator(std::uint32_t seed) : m_random(seed) {}

    HomePlan Home()
    {
        HomePlan plan;
        plan.steamLink = Chance(3);
        plan.heroicLink = Chance(3);
        const int count = Pick(1, 7);
        std::set<std::string> names;
        std::uint32_t nextApp = 3000000000u;
        bool defaultPrefix = false, steamGame = false;
        bool userFolders[3] = {};
        for (int n = 0; n < count; ++n) {
            Item item;
            item.from = static_cast<From>(Pick(0, static_cast<int>(From::Last)));
            item.prefix = RandomPrefix();
            item.key = RandomKey(true);
            switch (item.from) {
            case From::DefaultPrefix:
                if (std::exchange(defaultPrefix, true))
                    continue;
                break;
            case From::UserFolder: {
                const int which = Pick(0, 2);
                if (std::exchange(userFolders[which], true))
                    continue;
                item.name = kUserFolderNames[which];
                break;
            }
            case From::SteamGame:
                if (std::exchange(steamGame, true))
                    continue;
                item.elsewhere = Chance(2) ? 0 : Pick(1, 3);
                break;
            case From::SteamShortcut:
            case From::ShortcutProgram:
            case From::ShortcutCompat:
            case From::SteamLeftover: item.appId = nextApp += static_cast<std::uint32_t>(Pick(1, 999));
                // Tools that write Steam's shortcuts leave the id 0 (Steam
                // fills it in): what the shortcut records counts all the same.
                if ((item.from == From::ShortcutProgram || item.from == From::ShortcutCompat) && Chance(4))
                    item.appId = 0;
                [[fallthrough]];
            default: item.name = Name(); break;
            }
            if (item.from == From::Bottle)
                item.elsewhere = Chance(4);
            if (item.from == From::Shapeless)
                item.prefix.entry = Entry::None;
            if (item.from == From::FaugusGame)
                item.elsewhere = Chance(3);
            if (item.from == From::ShapedPrefix || item.from == From::Shapeless)
                item.elsewhere = Pick(0, static_cast<int>(std::size(kShapeFolders)) - 1);
            if (item.from == From::MinigalaxyGame || item.from == From::MinigalaxyPrefix)
                item.elsewhere = Chance(3);
            if (item.from == From::FaugusGame || item.from == From::HeroicAdded || item.from == From::BottlesUmu)
                item.name = Utf8(item.name);
            if (item.from == From::HeroicInstall)
                item.name = Chance(2) ? "1207658890" : "1097893768";
            if (item.from == From::HeroicConfig)
                item.name = Chance(3) ? (Chance(2) ? "1207658890" : "1097893768") : Utf8(item.name);
            // File names are unique in their folder: kinds that share a folder
            // share their names.
            const auto folderGroup = [](const Item& i) -> std::string {
                switch (i.from) {
                case From::ShortcutCompat:
                case From::SteamWordLeftover: return "compatdata";
                case From::LutrisFile:
                case From::LutrisProgram:
                case From::LutrisDerived: return "lutris";
                case From::Bottle: return i.elsewhere ? "custom bottles" : "bottles";
                case From::BottleElsewhere:
                case From::BottleProgram: return "bottles";
                case From::ShapedPrefix:
                case From::Shapeless: return i.elsewhere == 1 ? "Faugus" : kShapeFolders[i.elsewhere];
                case From::FaugusGame: return i.elsewhere ? "Hry" : "Faugus";
                case From::MinigalaxyGame:
                case From::MinigalaxyPrefix: return "minigalaxy" + std::to_string(i.elsewhere);
                default: return std::to_string(int(i.from));
                }
            };
            const bool listed = item.from == From::LutrisDatabase || item.from == From::HeroicInstall ||
                                item.from == From::SteamShortcut || item.from == From::ShortcutProgram ||
                                item.from == From::WineMenu || item.from == From::WineMenuPath ||
                                item.from == From::MenuPath || item.from == From::MenuProgram ||
                                item.from == From::DesktopShortcut || item.from == From::HeroicAdded ||
                                item.from == From::BottlesUmu;
            if (!item.name.empty() && !listed && !names.insert(folderGroup(item) + "/" + item.name).second)
                continue;
            // Records that name a folder may name another item's.
            const bool names_a_folder = item.from == From::LutrisFile || item.from == From::LutrisDatabase ||
                                        item.from == From::HeroicConfig || item.from == From::FaugusGame;
            // Their files are UTF-8 (JSON must be): they name only such folders.
            if (names_a_folder && !plan.items.empty() && Chance(4)) {
                const int target = Pick(0, static_cast<int>(plan.items.size()) - 1);
                if (Utf8(FolderOf(plan, static_cast<std::size_t>(target))) == FolderOf(plan, static_cast<std::size_t>(target)))
                    item.alias = target;
            }
            plan.items.push_back(item);
        }
        return plan;
    }

private:
    // The name with its one Latin-1 letter (é) in UTF-8.
    static std::string Utf8(std::string name)
    {
        for (std::size_t at; (at = name.find('\xe9')) != std::string::npos;)
            name.replace(at, 1, "\xc3\xa9");
        return name;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(int oneIn) { return Pick(1, oneIn) == 1; }

    Key RandomKey(bool settings)
    {
        const int k = Pick(0, settings ? 4 : 3);
        return static_cast<Key>(k);
    }

    Prefix RandomPrefix()
    {
        Prefix prefix;
        prefix.entry = static_cast<Entry>(Pick(0, 3));
        prefix.folderKey = RandomKey(false);
        prefix.userKey = RandomKey(true);
        prefix.users = Chance(4) ? "Users" : "users";
        const char* users[] = {"steamuser", "Player", "jos\xe9", "a b"};
        prefix.user = users[Pick(0, 3)];
        prefix.documents = Chance(4) ? "My Documents" : Chance(5) ? "documents" : "Documents";
        return prefix;
    }

    std::string Name()
    {
        const char* names[] = {"NWN",   "Neverwinter Nights", "nwn-ee",  "NwN 1.69", "Other", "Game 2",
                               "Jos\xe9", "zz",               "a b c",   "Diablo",   "nw n",  "Baldur"};
        return names[Pick(0, 11)] + std::string(Chance(2) ? "" : "-" + std::to_string(Pick(1, 9)));
    }

    std::mt19937 m_random;
};

std::string Describe(const HomePlan& plan)
{
    static const char* const from[] = {"default prefix",  "user folder",     "Steam's game",     "Steam shortcut",
                                       "Steam leftover",  "Lutris file",     "Lutris row",       "bottle",
                                       "PlayOnLinux",     "Heroic install",  "Heroic config",    "Heroic title",
                                       "CrossOver",       "shortcut's Exe",  "shortcut's prefix", "compatdata in words",
                                       "Lutris exe",      "Lutris exe in a prefix", "bottle elsewhere", "bottle's program",
                                       "Wine menu entry", "Wine menu Path",  "winetricks",
                                       "menu entry's Path", "menu entry's program", "desktop shortcut",
                                       "prefix by its shape", "Minigalaxy game", "Minigalaxy prefix", "Faugus game",
                                       "no prefix's shape", "Heroic's added game", "Bottles' umu game"};
    static const char* const key[] = {"none", "good", "empty", "no key line", "settings only"};
    static const char* const entry[] = {"none", "C:\\NWN", "C:\\Gone", "NWN (relative)"};
    // A kind added without its name would describe homes by the wrong names.
    static_assert(std::size(from) == static_cast<std::size_t>(From::Last) + 1, "a name for each From");
    static_assert(std::size(key) == static_cast<std::size_t>(Key::SettingsOnly) + 1, "a name for each Key");
    static_assert(std::size(entry) == static_cast<std::size_t>(Entry::Relative) + 1, "a name for each Entry");
    std::ostringstream out;
    if (plan.steamLink)
        out << "  ~/.steam/steam links to ~/.local/share/Steam\n";
    if (plan.heroicLink)
        out << "  Heroic's Flatpak folder links to its native one\n";
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const Item& item = plan.items[i];
        out << "  " << i << ": " << from[int(item.from)] << " '" << item.name << "'";
        if (item.appId)
            out << " app " << item.appId;
        out << " at '" << FolderOf(plan, i) << "'";
        if (item.alias >= 0)
            out << " (names item " << item.alias << "'s folder)";
        else if (item.from == From::UserFolder || IsGameFolder(item.from))
            out << ": key " << key[int(item.key)];
        if (item.elsewhere)
            out << " (elsewhere: " << item.elsewhere << ")";
        else
            out << ": entry " << entry[int(item.prefix.entry)] << " key " << key[int(item.prefix.folderKey)]
                << ", user folder " << item.prefix.users << "/" << item.prefix.user << "/" << item.prefix.documents
                << " key " << key[int(item.prefix.userKey)];
        out << "\n";
    }
    return out.str();
}

// The search in a home made from `plan`, as a path below the home.
std::optional<std::string> Search(const HomePlan& plan)
{
    TempDir dir;
    MakeHome(dir, plan);
    ScopedEnv h("HOME", dir.path().c_str()), p("WINEPREFIX", nullptr), x("XDG_DATA_HOME", nullptr),
        c("XDG_CONFIG_HOME", nullptr);
    const std::optional<wxString> found = velinfo::FindGameLocation();
    if (!found)
        return std::nullopt;
    const fs::path path = velinfo::PathOf(*found);
    if (!path.is_absolute())
        return path.string();
    std::error_code error;
    const fs::path relative = fs::weakly_canonical(path, error).lexically_relative(fs::canonical(dir.path()));
    return relative.string();
}

// The model's answer, in the same form: real paths of the folders named.
std::optional<std::string> Expected(const HomePlan& plan)
{
    Model model{plan, {}, {}, {}, {}, {}};
    return model.Find();
}

bool Differs(const HomePlan& plan, std::string* what = nullptr)
{
    const std::optional<std::string> expected = Expected(plan), found = Search(plan);
    // The model names folders as the items make them; a lowercase
    // "documents" or "Users" on disk is the same folder by another case.
    if (expected == found)
        return false;
    if (what)
        *what = "expected: " + expected.value_or("(not found)") + "\nfound:    " + found.value_or("(not found)");
    return true;
}

// The smallest home that still differs: items dropped one at a time while
// the difference stays. An item others alias is kept.
HomePlan Shrink(HomePlan plan)
{
    for (bool smaller = true; smaller;) {
        smaller = false;
        for (std::size_t i = plan.items.size(); i-- > 0;) {
            if (std::any_of(plan.items.begin(), plan.items.end(), [&](const Item& item) { return item.alias == int(i); }))
                continue;
            HomePlan fewer = plan;
            fewer.items.erase(fewer.items.begin() + static_cast<std::ptrdiff_t>(i));
            for (Item& item : fewer.items)
                if (item.alias > int(i))
                    --item.alias;
            if (Differs(fewer)) {
                plan = std::move(fewer);
                smaller = true;
            }
        }
    }
    return plan;
}

std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10)) : fallback;
}

TEST(SearchModel, RandomHomesFollowTheLaunchersRules)
{
    const std::uint32_t homes = FromEnvironment("VELINFO_MODEL_HOMES", 400);
    const std::uint32_t first = FromEnvironment("VELINFO_MODEL_SEED", 1);
    for (std::uint32_t seed = first; seed < first + homes; ++seed) {
        const HomePlan plan = Generator(seed).Home();
        std::string what;
        if (!Differs(plan, &what))
            continue;
        const HomePlan smallest = Shrink(plan);
        Differs(smallest, &what);
        ADD_FAILURE() << "seed " << seed << ": the search and the model of the launchers differ in this home:\n"
                      << Describe(smallest) << what;
        return;
    }
}

}  // namespace
