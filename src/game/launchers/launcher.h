#pragma once

#include <filesystem>
#include <functional>
#include <cstdint>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/launchers/budget.h"
#include "platform/listing.h"

// What the Linux game launchers write about where their games are. Their
// files are outside input: whatever they say is only ever used as a folder
// to look in, and a file that cannot be read or parsed names nothing.
namespace velinfo::launchers {

namespace fs = std::filesystem;

// A place the game may be in.
struct Place {
    enum class Kind {
        GameFolder,  // a folder that holds the key file itself
        WinePrefix,  // a prefix: its registry entry, then its users' Documents
    };
    Kind kind;
    fs::path path;
    // The record it comes from names the game (a Lutris slug, a Heroic
    // appName, a bottle called "NWN"): such places are looked at before
    // every other launcher's others. A player with hundreds of games rarely
    // waits for those.
    bool named = false;
};
using Places = std::vector<Place>;

// Takes each place in the search's order; true means the game is there,
// and the search stops at once.
using PlaceSink = std::function<bool(const Place&)>;

// What one search has read and spent: each launcher file is read once per
// search, known by what it is (device and file number), not by the name or
// link it was reached by.
struct Reading {
    using Identity = std::pair<std::uint64_t, std::uint64_t>;
    std::set<Identity> filesRead;
    SearchBudget* budget = nullptr;
};

// The folders launchers keep their files in, by the XDG rules, and the
// desktop's own folders as the player's user-dirs.dirs names them.
struct Home {
    fs::path home;
    fs::path configHome;  // $XDG_CONFIG_HOME if absolute, else ~/.config
    fs::path dataHome;    // $XDG_DATA_HOME if absolute, else ~/.local/share
    std::vector<fs::path> desktops;  // XDG_DESKTOP_DIR, then ~/Desktop
    Reading* reading = nullptr;
};

// One source of places (a general record of the system, or a launcher):
// every place it knows, in its own order, each with whether its record
// names the game. Called once per search.
using Launcher = Places (*)(const Home& home);

// The system's general records: every desktop menu entry and desktop
// shortcut, then Wine prefixes by their shape in the folders launchers make
// them in.
Places MenuEntryPlaces(const Home& home);
Places PrefixShapePlaces(const Home& home);
// The launchers' own records.
Places SteamPlaces(const Home& home);
Places LutrisPlaces(const Home& home);
Places BottlesPlaces(const Home& home);
Places PlayOnLinuxPlaces(const Home& home);
Places HeroicPlaces(const Home& home);
Places CrossOverPlaces(const Home& home);
Places MinigalaxyPlaces(const Home& home);
Places FaugusPlaces(const Home& home);
Places WinetricksPlaces(const Home& home);

// Shared by the launchers.

// Whether a YAML file nests few enough levels for the parser to be given it
// (flow and block nesting counted before anything is built).
bool ShallowYaml(const std::string& yml);

// Whether a launcher's name for a game or prefix names this one:
// "Neverwinter" or "NWN", in any case.
bool NamesGame(std::string_view name);

// A folder a launcher's file names: absolute, or "~/..." below the home.
// Nothing for anything else, or for a text with a NUL byte in it.
std::optional<fs::path> FolderNamed(std::string_view text, const fs::path& home);

// What a launcher records of a game's program: the folder of the program
// (`program` absolute, "~/...", or a Windows path on drive C: of `prefix`),
// in double quotes or not; nothing for anything else.
std::optional<fs::path> ProgramFolder(std::string_view program, const fs::path& home,
                                      const std::optional<fs::path>& prefix = std::nullopt);
// A folder a launcher records (the one a program starts in), in the same
// forms.
std::optional<fs::path> RecordedFolder(std::string_view folder, const fs::path& home,
                                       const std::optional<fs::path>& prefix = std::nullopt);
// The Wine prefix a path lies in: the folder above its drive_c (or its
// dosdevices, through which Wine names drive C:).
std::optional<fs::path> PrefixHolding(const fs::path& path);
// A folder a record names through a prefix's drive link
// (<prefix>/dosdevices/c:/Games/NWN, as Wine's own menu entries do), as it
// is on disk (<prefix>/drive_c/Games/NWN); any other path as it is.
fs::path ThroughDriveLink(const fs::path& path);
// The value of NAME=value among the words of a shell line (`env NAME=...`,
// a Steam shortcut's launch options), the words split as a shell does;
// nothing where it is not, or the line is no shell line.
std::optional<std::string> ShellAssignment(std::string_view line, std::string_view name);

// A launcher's file, read through the search's budget: nothing once the
// budget is spent, nor when the same file (by identity) was read before in
// this search, however many names or links lead to it.
// A YAML or JSON file is counted as such too: past its own limit no more
// of its kind is read.
std::optional<std::string> ReadLauncherFile(const Home& home, const fs::path& file, std::size_t maxBytes,
                                            Format format = Format::Other);

// FolderEntries and Subfolders, their entries counted in the budget.
std::vector<fs::path> ListFolder(const Home& home, const fs::path& folder, const EntryFilter& keep = {});
std::vector<fs::path> ListSubfolders(const Home& home, const fs::path& folder);

// The entries of `folder` that `keep` wants, those whose name names the
// game first, each with whether it does: listed apart, so that a folder of
// more entries than are looked at never drops one named for the game.
struct Entry {
    fs::path path;
    bool named;
};
std::vector<Entry> ListNamedFirst(const Home& home, const fs::path& folder, const EntryFilter& keep = {});

// Whether a folder has a prefix's shape: drive_c beside system.reg, as
// wineboot makes every prefix.
bool IsPrefixShaped(const fs::path& folder);
// Every subfolder of `folder` that `isPrefix` takes, as a Wine prefix named
// by its folder's name: the launchers that keep one prefix per folder.
void PrefixesIn(const Home& home, const fs::path& folder, Places& places,
                bool (*isPrefix)(const fs::path&) = IsFolder);

}  // namespace velinfo::launchers
