#include "game/launchers/launcher.h"

#include <map>
#include <set>

#include "game/launchers/lutris_files.h"
#include "platform/path.h"

// Lutris keeps one .yml per game: game: prefix: names its Wine prefix,
// game: exe: its program and game: working_dir: the folder it starts in
// (the original game keeps its key file beside its program). Games Lutris
// installed from GOG itself have no prefix there; their prefix is the
// game's directory in Lutris' database (empty for a game added by hand).
// Lutris' own window updates the .yml but not always the database, so the
// .yml wins. A game with no prefix anywhere runs in the prefix Lutris
// finds by walking up from its program (lutris/util/wine/prefix.py,
// find_prefix).
namespace velinfo::launchers {

namespace {

// Lutris' files are about 1 KB; its database grows with the library.
constexpr std::size_t kMaxGameFile = 64u << 10;
constexpr std::size_t kMaxDatabase = 32u << 20;

struct LutrisInstall {
    std::vector<fs::path> gameFolders;  // where the .yml files are, in order
    fs::path database;
};

std::vector<LutrisInstall> Installs(const Home& home)
{
    const fs::path flatpak = home.home / ".var/app/net.lutris.Lutris";
    return {
        {{home.configHome / "lutris/games", home.dataHome / "lutris/games"}, home.dataHome / "lutris/pga.db"},
        {{flatpak / "data/lutris/games", flatpak / "config/lutris/games"}, flatpak / "data/lutris/pga.db"},
    };
}

// Lutris' is_prefix: a folder with drive_c and user.reg.
bool IsPrefix(const fs::path& folder)
{
    std::error_code error;
    return fs::is_directory(folder / "drive_c", error) && fs::exists(folder / "user.reg", error);
}

// Lutris' find_prefix: from the program's folder up to the root, each
// folder, then its prefix/ and pfx/, the first that is a prefix.
std::optional<fs::path> FindPrefix(const fs::path& exe)
{
    for (fs::path folder = exe.parent_path(); folder.has_relative_path(); folder = folder.parent_path())
        for (const fs::path& candidate : {folder, folder / "prefix", folder / "pfx"})
            if (IsPrefix(candidate))
                return candidate;
    return std::nullopt;
}

bool IsGameFile(const fs::path& file)
{
    return file.extension() == ".yml" || file.extension() == ".yaml";
}

bool Named(const std::string& configName, const LutrisGame* row)
{
    return NamesGame(configName) || (row && (NamesGame(row->slug) || NamesGame(row->name)));
}

// The Wine games of Lutris' database.
std::vector<LutrisGame> Database(const Home& home, const fs::path& file)
{
    if (const std::optional<std::string> bytes = ReadLauncherFile(home, file, kMaxDatabase))
        return LutrisWineGames(*bytes, *home.reading->budget);
    return {};
}

void InstallPlaces(const Home& home, const LutrisInstall& install, Places& places)
{
    const std::vector<LutrisGame> rows = Database(home, install.database);
    std::map<std::string, const LutrisGame*> byConfig;
    for (const LutrisGame& row : rows)
        byConfig.emplace(row.configPath, &row);
    const auto gameOf = [&byConfig](const std::string& config) {
        const auto row = byConfig.find(config);
        return row == byConfig.end() ? nullptr : row->second;
    };
    // Those named for the game are listed apart, so that a folder with more
    // files than are looked at never drops one of them.
    std::vector<std::pair<fs::path, bool>> files;
    for (const bool named : {true, false}) {
        const auto wanted = [&](const fs::path& name) {
            return IsGameFile(name) && Named(name.stem().native(), gameOf(name.stem().native())) == named;
        };
        for (const fs::path& folder : install.gameFolders)
            for (const fs::path& file : ListFolder(home, folder, wanted))
                files.emplace_back(file, named);
    }

    std::set<std::string> configsSeen;
    for (const auto& [file, named] : files) {
        const std::string config = file.stem().native();
        configsSeen.insert(config);
        const LutrisGame* game = gameOf(config);
        // Each file is read once per search, however many names link to it.
        LutrisGameFile recorded;
        if (const std::optional<std::string> yml = ReadLauncherFile(home, file, kMaxGameFile, Format::Yaml))
            recorded = ReadLutrisGameFile(*yml, home.home);
        std::optional<fs::path> prefix = recorded.prefix;
        if (!prefix && game)
            prefix = FolderNamed(game->directory, home.home);
        if (!prefix && recorded.exe)
            prefix = FindPrefix(*recorded.exe);
        if (prefix)
            places.push_back({Place::Kind::WinePrefix, *prefix, named});
        const std::optional<fs::path> program =
            recorded.exe ? std::optional<fs::path>(recorded.exe->parent_path()) : std::nullopt;
        for (const std::optional<fs::path>& folder : {program, recorded.workingDir})
            if (folder)
                places.push_back({Place::Kind::GameFolder, *folder, named});
    }
    // Games the database knows whose .yml is gone.
    for (const LutrisGame& game : rows) {
        if (configsSeen.count(game.configPath))
            continue;
        if (const std::optional<fs::path> prefix = FolderNamed(game.directory, home.home))
            places.push_back({Place::Kind::WinePrefix, *prefix, Named(game.configPath, &game)});
    }
}

}  // namespace

Places LutrisPlaces(const Home& home)
{
    Places places;
    for (const LutrisInstall& install : Installs(home))
        InstallPlaces(home, install, places);
    return places;
}

}  // namespace velinfo::launchers
