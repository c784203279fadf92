#pragma once

#include <filesystem>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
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
};

// Every launcher is asked twice: first for the places whose own record
// names the game (a Lutris slug, a Heroic appName, a bottle called "NWN"),
// then for all the others. A player with hundreds of games rarely waits for
// the second pass.
enum class Pass { NamedForTheGame, Others };

// Takes each place as soon as a launcher knows it; true means the game is
// there, and the launcher stops at once.
using PlaceSink = std::function<bool(const Place&)>;

struct SteamInstall;
struct LutrisGame;
struct BottlesInstall;
struct MenuEntry;

// What the launchers read in the first pass, kept for the second, and
// what the search has spent so far: each of their files is read once per
// search, known by what it is (device and file number), not by the name or
// link it was reached by.
struct Memory {
    using Identity = std::pair<std::uint64_t, std::uint64_t>;
    std::shared_ptr<SteamInstall> steam;
    std::map<Identity, std::shared_ptr<const std::vector<LutrisGame>>> lutrisDatabases;
    std::shared_ptr<std::vector<BottlesInstall>> bottles;
    std::shared_ptr<std::vector<MenuEntry>> menuEntries;
    std::set<Identity> filesRead;
    SearchBudget* budget = nullptr;
};

// The folders launchers keep their files in, by the XDG rules, and what
// they read of them so far.
struct Home {
    fs::path home;
    fs::path configHome;  // $XDG_CONFIG_HOME if absolute, else ~/.config
    fs::path dataHome;    // $XDG_DATA_HOME if absolute, else ~/.local/share
    Memory* memory = nullptr;
};

// One launcher: hands the places it knows for `pass` to `sink`, in its own
// order; true as soon as the sink says the game is found.
using Launcher = bool (*)(const Home& home, Pass pass, const PlaceSink& sink);

bool SteamPlaces(const Home& home, Pass pass, const PlaceSink& sink);
bool LutrisPlaces(const Home& home, Pass pass, const PlaceSink& sink);
bool BottlesPlaces(const Home& home, Pass pass, const PlaceSink& sink);
bool PlayOnLinuxPlaces(const Home& home, Pass pass, const PlaceSink& sink);
bool HeroicPlaces(const Home& home, Pass pass, const PlaceSink& sink);
bool CrossOverPlaces(const Home& home, Pass pass, const PlaceSink& sink);
bool WinePlaces(const Home& home, Pass pass, const PlaceSink& sink);

// Shared by the launchers.

// Whether a YAML file nests few enough levels for the parser to be given it
// (flow and block nesting counted before anything is built).
bool ShallowYaml(const std::string& yml);

// Whether a launcher's name for a game or prefix names this one:
// "Neverwinter" or "NWN", in any case.
bool NamesGame(std::string_view name);

// Whether a place, named for the game or not, belongs in `pass`.
inline bool InPass(Pass pass, bool named) { return named == (pass == Pass::NamedForTheGame); }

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
// The value of NAME=value among the words of a shell line (`env NAME=...`,
// a Steam shortcut's launch options), the words split as a shell does;
// nothing where it is not, or the line is no shell line.
std::optional<std::string> ShellAssignment(std::string_view line, std::string_view name);

// A launcher's file, read through the search's budget: nothing once the
// budget is spent, nor when the same file (by identity) was read before in
// this search, however many names or links lead to it.
// A YAML file is counted as such too: past its own limit no more is read.
enum class Format { Other, Yaml };
std::optional<std::string> ReadLauncherFile(const Home& home, const fs::path& file, std::size_t maxBytes,
                                            Format format = Format::Other);

// FolderEntries and Subfolders, their entries counted in the budget.
std::vector<fs::path> ListFolder(const Home& home, const fs::path& folder, const EntryFilter& keep = {});
std::vector<fs::path> ListSubfolders(const Home& home, const fs::path& folder);

// Hands every subfolder of `folder` that belongs in `pass` (by its name) to
// `sink` as a Wine prefix: the launchers that keep one prefix per folder.
bool PrefixesIn(const Home& home, const fs::path& folder, Pass pass, const PlaceSink& sink);

}  // namespace velinfo::launchers
