#include "game/launchers/launcher.h"

#include <map>
#include <memory>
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

// The Wine games of Lutris' database, read in the first pass and kept for
// the second.
const std::vector<LutrisGame>& Database(const Home& home, const fs::path& file)
{
    static const std::vector<LutrisGame> kNone;
    const std::optional<FileIdentity> identity = IdentityOf(file);
    if (!identity)
        return kNone;
    std::shared_ptr<const std::vector<LutrisGame>>& games = home.memory->lutrisDatabases[*identity];
    if (!games)
        games = std::make_shared<const std::vector<LutrisGame>>(LutrisWineGames(
            ReadLauncherFile(home, file, kMaxDatabase).value_or(std::string()), *home.memory->budget));
    return *games;
}

bool InstallPlaces(const Home& home, const LutrisInstall& install, Pass pass, const PlaceSink& sink)
{
    const std::vector<LutrisGame>& rows = Database(home, install.database);
    std::map<std::string, const LutrisGame*> byConfig;
    for (const LutrisGame& row : rows)
        byConfig.emplace(row.configPath, &row);
    const auto gameOf = [&byConfig](const std::string& config) {
        const auto row = byConfig.find(config);
        return row == byConfig.end() ? nullptr : row->second;
    };
    // The pass decides which files are listed, so that a folder with more
    // files than are looked at never drops one named for the game.
    const auto wanted = [&](const fs::path& name) {
        return IsGameFile(name) && InPass(pass, Named(name.stem().native(), gameOf(name.stem().native())));
    };
    std::vector<fs::path> files;
    for (const fs::path& folder : install.gameFolders)
        for (const fs::path& file : ListFolder(home, folder, wanted))
            files.push_back(file);

    std::set<std::string> configsSeen;
    for (const fs::path& file : files) {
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
        if (prefix && sink({Place::Kind::WinePrefix, *prefix}))
            return true;
        const std::optional<fs::path> program =
            recorded.exe ? std::optional<fs::path>(recorded.exe->parent_path()) : std::nullopt;
        for (const std::optional<fs::path>& folder : {program, recorded.workingDir})
            if (folder && sink({Place::Kind::GameFolder, *folder}))
                return true;
    }
    // Games the database knows whose .yml is gone.
    for (const LutrisGame& game : rows) {
        if (configsSeen.count(game.configPath) || !InPass(pass, Named(game.configPath, &game)))
            continue;
        const std::optional<fs::path> prefix = FolderNamed(game.directory, home.home);
        if (prefix && sink({Place::Kind::WinePrefix, *prefix}))
            return true;
    }
    return false;
}

}  // namespace

bool LutrisPlaces(const Home& home, Pass pass, const PlaceSink& sink)
{
    for (const LutrisInstall& install : Installs(home))
        if (InstallPlaces(home, install, pass, sink))
            return true;
    return false;
}

}  // namespace velinfo::launchers
