#include "game/launchers/launcher.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>

#include "base/text.h"
#include "game/launchers/steam_files.h"

// Steam runs each Windows game in a Proton prefix of its own,
// steamapps/compatdata/<app id>/pfx, in whichever library holds the game.
// Only two kinds can hold this game: the Enhanced Edition's own, and the
// prefixes of games the player added to Steam ("non-Steam games", their app
// ids with the high bit set). All other prefixes belong to other games and
// are never read.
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
        const std::optional<std::string> vdf =
            ReadLauncherFile(folders, root / "steamapps/libraryfolders.vdf", kMaxLibraryFoldersFile);
        for (const std::string& library : vdf ? SteamLibraryPaths(*vdf) : std::vector<std::string>())
            if (steam.libraries.size() < kMaxLibraries)
                AddOnce(steam.libraries, seenLibraries, library);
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

// Steam's files, read in the first pass and kept for the second.
SteamInstall& Steam(const Home& home)
{
    if (!home.memory->steam)
        home.memory->steam = std::make_shared<SteamInstall>(FindSteam(home));
    return *home.memory->steam;
}

bool ShortcutNamesGame(const SteamShortcut& shortcut)
{
    return NamesGame(shortcut.name) || NamesGame(shortcut.exe) || NamesGame(shortcut.startDir);
}

// The prefix of app `id` in every library that has one; each app once per
// search, however many shortcuts name it.
bool PrefixesOfApp(SteamInstall& steam, std::uint32_t id, const PlaceSink& sink)
{
    if (!steam.probed.insert(id).second)
        return false;
    for (const fs::path& library : steam.libraries) {
        const fs::path prefix = library / "steamapps/compatdata" / std::to_string(id) / "pfx";
        if (IsFolder(prefix) && sink({Place::Kind::WinePrefix, prefix}))
            return true;
    }
    return false;
}

// A non-Steam game's app id, from a compatdata folder name; 0 for others.
std::uint32_t NonSteamAppId(const std::string& name)
{
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
    return error == std::errc() && end == name.data() + name.size() && id >= kFirstNonSteamAppId ? id : 0;
}

bool IsNonSteamApp(const fs::path& name) { return NonSteamAppId(name.native()) != 0; }

}  // namespace

bool SteamPlaces(const Home& home, Pass pass, const PlaceSink& sink)
{
    SteamInstall& steam = Steam(home);
    if (pass == Pass::NamedForTheGame && PrefixesOfApp(steam, kEnhancedEditionAppId, sink))
        return true;
    std::set<std::uint32_t> listed;
    for (const SteamShortcut& shortcut : steam.shortcuts) {
        listed.insert(shortcut.appId);
        if (shortcut.appId >= kFirstNonSteamAppId && InPass(pass, ShortcutNamesGame(shortcut)) &&
            PrefixesOfApp(steam, shortcut.appId, sink))
            return true;
    }
    if (pass == Pass::NamedForTheGame)
        return false;
    // Prefixes of non-Steam games that Steam's list no longer names, as
    // after a shortcut was removed or its file was lost.
    for (const fs::path& library : steam.libraries)
        for (const fs::path& app : ListFolder(home, library / "steamapps/compatdata", IsNonSteamApp)) {
            const std::uint32_t id = NonSteamAppId(app.filename().native());
            if (!listed.count(id) && IsFolder(app / "pfx") && sink({Place::Kind::WinePrefix, app / "pfx"}))
                return true;
        }
    return false;
}

}  // namespace velinfo::launchers
