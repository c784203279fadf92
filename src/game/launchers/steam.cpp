#include "game/launchers/launcher.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <set>

#include "base/text.h"
#include "game/launchers/steam_files.h"

// Steam runs each Windows game in a Proton prefix of its own,
// steamapps/compatdata/<app id>/pfx, in whichever library holds the game.
// Only two kinds can hold this game: the Enhanced Edition's own, and the
// prefixes of games the player added to Steam ("non-Steam games", their app
// ids with the high bit set). All other prefixes belong to other games and
// are never read. A non-Steam game's shortcut also records its program
// (Exe, the original game keeps its key file beside it), the folder it
// starts in (StartDir), and may name a prefix of its own in its launch
// options (STEAM_COMPAT_DATA_PATH, as tools that install other launchers
// into Steam do); those are places too.
namespace velinfo::launchers {

namespace {

constexpr std::uint32_t kEnhancedEditionAppId = 704450;
constexpr std::uint32_t kFirstNonSteamAppId = 0x80000000u;
constexpr std::size_t kMaxLibraryFoldersFile = 1u << 20;
// Room for the 4096 shortcuts taken, at the 400 to 500 bytes each that a
// tool adding emulated games writes (2,600 of them make 1.2 MB).
constexpr std::size_t kMaxShortcutsFile = 4u << 20;
// More than any player has; beyond them a file is not Steam's own. Each
// library is probed for each non-Steam game, so both bound the search.
constexpr std::size_t kMaxLibraries = 64;
constexpr std::size_t kMaxShortcuts = 4096;

// Where Steam keeps its own files: the native install (also by Debian's
// package), the Flatpak and the Snap. Many are links to one another.
constexpr const char* kSteamRoots[] = {
    ".steam/steam",
    ".local/share/Steam",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    ".steam/root",
    ".steam/debian-installation",
    ".var/app/com.valvesoftware.Steam/data/Steam",
    "snap/steam/common/.local/share/Steam",
};

}  // namespace

struct SteamInstall {
    std::vector<fs::path> libraries;      // each once, the roots' own first
    std::vector<SteamShortcut> shortcuts;  // of each user once
    std::set<std::uint32_t> probed;         // apps whose prefixes were looked for
};

namespace {

// Adds `path` unless it is not a folder (a library on a drive that is not
// plugged in) or one already seen under another name.
void AddOnce(std::vector<fs::path>& list, std::set<fs::path>& seen, const fs::path& path)
{
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (!error && IsFolder(real) && seen.insert(real).second)
        list.push_back(path);
}

// Steam's Flatpak sees its own folder as the home (com.valvesoftware.Steam.yml,
// finish-args: --persist=.), so a library it made at ~/Games/Steam is on
// disk at ~/.var/app/com.valvesoftware.Steam/Games/Steam. A library path
// below the home that is not there is looked for there.
fs::path InSandbox(const Home& folders, const std::string& library)
{
    const fs::path path(library);
    if (IsFolder(path))
        return path;
    const fs::path below = path.lexically_relative(folders.home);
    if (below.empty() || *below.begin() == ".." || *below.begin() == ".")
        return path;
    return folders.home / ".var/app/com.valvesoftware.Steam" / below;
}

SteamInstall FindSteam(const Home& folders)
{
    const fs::path& home = folders.home;
    SteamInstall steam;
    std::vector<fs::path> roots, users;
    std::set<fs::path> seenRoots, seenLibraries, seenUsers;
    for (const char* root : kSteamRoots)
        AddOnce(roots, seenRoots, home / root);
    for (const fs::path& root : roots) {
        if (steam.libraries.size() < kMaxLibraries)
            AddOnce(steam.libraries, seenLibraries, root);
        // Current clients keep the list in config/; steamapps/ holds the
        // older copy, missing or stale on newer installs: both, each
        // library once.
        for (const char* list : {"config/libraryfolders.vdf", "steamapps/libraryfolders.vdf"}) {
            const std::optional<std::string> vdf = ReadLauncherFile(folders, root / list, kMaxLibraryFoldersFile);
            for (const std::string& library : vdf ? SteamLibraryPaths(*vdf) : std::vector<std::string>())
                if (steam.libraries.size() < kMaxLibraries)
                    AddOnce(steam.libraries, seenLibraries, InSandbox(folders, library));
        }
        // The roots are often links to one another: each user once.
        for (const fs::path& user : ListSubfolders(folders, root / "userdata"))
            AddOnce(users, seenUsers, user);
    }
    for (const fs::path& user : users) {
        if (steam.shortcuts.size() >= kMaxShortcuts)
            break;
        const std::optional<std::string> vdf = ReadLauncherFile(folders, user / "config/shortcuts.vdf", kMaxShortcutsFile);
        const std::size_t room = kMaxShortcuts - steam.shortcuts.size();
        // Parsed where it was read: the file can be megabytes.
        std::vector<SteamShortcut> found = vdf ? SteamShortcuts(*vdf, room) : std::vector<SteamShortcut>();
        if (steam.shortcuts.empty())
            steam.shortcuts = std::move(found);
        else
            std::move(found.begin(), found.end(), std::back_inserter(steam.shortcuts));
    }
    return steam;
}

bool ShortcutNamesGame(const SteamShortcut& shortcut)
{
    return NamesGame(shortcut.name) || NamesGame(shortcut.exe) || NamesGame(shortcut.startDir) ||
           NamesGame(shortcut.launchOptions);
}

// The prefix of app `id` in every library that has one; each app once per
// search, however many shortcuts name it.
void PrefixesOfApp(SteamInstall& steam, std::uint32_t id, bool named, Places& places)
{
    if (!steam.probed.insert(id).second)
        return;
    for (const fs::path& library : steam.libraries) {
        const fs::path prefix = library / "steamapps/compatdata" / std::to_string(id) / "pfx";
        if (IsFolder(prefix))
            places.push_back({Place::Kind::WinePrefix, prefix, named});
    }
}

// What a shortcut records of its game, in this order: the program's folder,
// the folder it starts in, the prefix its launch options name, the prefix
// the program lies in. A program given as C:\... lies in the shortcut's
// own prefix: the one its launch options name, else the app's.
void RecordedPlaces(const Home& home, SteamInstall& steam, const SteamShortcut& shortcut, bool named, Places& places)
{
    std::optional<fs::path> prefix;
    if (const std::optional<std::string> data = ShellAssignment(shortcut.launchOptions, "STEAM_COMPAT_DATA_PATH"))
        if (const std::optional<fs::path> folder = FolderNamed(*data, home.home))
            prefix = *folder / "pfx";
    // Looked for only where a path is on drive C: (most shortcuts name a
    // Linux program): one look per library.
    std::optional<fs::path> drivePrefix = prefix;
    const auto onDriveC = [](const std::string& text) { return text.find(":\\") == 1 || text.find(":\\") == 2; };
    const bool ownId = shortcut.appId >= kFirstNonSteamAppId;
    if (!drivePrefix && ownId && (onDriveC(shortcut.exe) || onDriveC(shortcut.startDir)))
        for (const fs::path& library : steam.libraries) {
            const fs::path own = library / "steamapps/compatdata" / std::to_string(shortcut.appId) / "pfx";
            if (IsFolder(own)) {
                drivePrefix = own;
                break;
            }
        }
    const std::optional<fs::path> program = ProgramFolder(shortcut.exe, home.home, drivePrefix);
    const std::optional<fs::path> startDir = RecordedFolder(shortcut.startDir, home.home, drivePrefix);
    for (const std::optional<fs::path>& folder : {program, startDir})
        if (folder)
            places.push_back({Place::Kind::GameFolder, *folder, named});
    if (prefix)
        places.push_back({Place::Kind::WinePrefix, *prefix, named});
    for (const std::optional<fs::path>& folder : {program, startDir})
        if (const std::optional<fs::path> holding = folder ? PrefixHolding(*folder) : std::nullopt)
            places.push_back({Place::Kind::WinePrefix, *holding, named});
}

// A non-Steam game's app id, from a compatdata folder name; 0 for others.
std::uint32_t NonSteamAppId(const std::string& name)
{
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    return error == std::errc() && end == name.data() + name.size() && id >= kFirstNonSteamAppId ? id : 0;
}

bool IsNumber(const std::string& name)
{
    return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// A leftover prefix of a non-Steam game, or one a tool named with words
// (compatdata/NonSteamLaunchers): never a Steam game's numbered own.
bool IsLeftover(const fs::path& name) { return NonSteamAppId(name.native()) != 0 || !IsNumber(name.native()); }

}  // namespace

Places SteamPlaces(const Home& home)
{
    SteamInstall steam = FindSteam(home);
    Places places;
    PrefixesOfApp(steam, kEnhancedEditionAppId, true, places);
    std::set<std::uint32_t> listed;
    std::vector<bool> namesGame;
    for (const SteamShortcut& shortcut : steam.shortcuts) {
        listed.insert(shortcut.appId);
        namesGame.push_back(ShortcutNamesGame(shortcut));
    }
    // Those named for the game first, so that an app's prefix that two
    // shortcuts share counts as named when one of them names the game.
    for (const bool named : {true, false})
        for (std::size_t i = 0; i < steam.shortcuts.size(); ++i) {
            const SteamShortcut& shortcut = steam.shortcuts[i];
            if (namesGame[i] != named)
                continue;
            // What a shortcut records counts whatever its id: tools that
            // write shortcuts for Steam leave the id 0, for Steam to fill
            // in. Only its own prefix needs the id (velinfo's own rule).
            RecordedPlaces(home, steam, shortcut, named, places);
            if (shortcut.appId >= kFirstNonSteamAppId)
                PrefixesOfApp(steam, shortcut.appId, named, places);
        }
    // Prefixes of non-Steam games that Steam's list no longer names, as
    // after a shortcut was removed or its file was lost, and those a tool
    // named in words; a word name that names the game is named for it.
    for (const fs::path& library : steam.libraries) {
        for (const auto& [app, named] : ListNamedFirst(home, library / "steamapps/compatdata", IsLeftover)) {
            const std::uint32_t id = NonSteamAppId(app.filename().native());
            if ((id == 0 || !listed.count(id)) && IsFolder(app / "pfx"))
                places.push_back({Place::Kind::WinePrefix, app / "pfx", named});
        }
    }
    return places;
}

}  // namespace velinfo::launchers
