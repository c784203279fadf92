#include "game/launchers/launcher.h"

#include "game/launchers/bottles_files.h"

// Bottles keeps each bottle, a Wine prefix, in a folder of its own below
// its bottles folder: <data>/bottles, where <data> is $XDG_DATA_HOME/bottles
// (~/.var/app/com.usebottles.bottles/data/bottles for the Flatpak), or the
// folder the "Bottles Directory" setting names (custom_bottles_path in
// <data>/data.yml). A bottle made in a folder of the player's choice lives
// there, and leaves placeholder.yml with its Path where it would have been.
// Programs added to a bottle are recorded in its bottle.yml
// (External_Programs: path and folder). From Bottles' own code:
// bottles/backend/globals.py (Paths), managers/manager.py (custom path,
// placeholder, External_Programs), utils/manager.py (get_exe_parent_dir).
namespace velinfo::launchers {

namespace {

constexpr std::size_t kMaxSmallFile = 64u << 10;  // data.yml, placeholder.yml
constexpr std::size_t kMaxBottleFile = 256u << 10;
constexpr std::size_t kMaxPrograms = 256;

}  // namespace

struct Bottle {
    fs::path prefix;
    bool named = false;
    std::vector<fs::path> programFolders;
};

namespace {

Bottle ReadBottle(const Home& home, const fs::path& entry)
{
    Bottle bottle;
    bottle.prefix = entry;
    if (const std::optional<std::string> placeholder =
            ReadLauncherFile(home, entry / "placeholder.yml", kMaxSmallFile, Format::Yaml))
        if (const std::optional<std::string> path = YamlText(*placeholder, "Path"))
            if (const std::optional<fs::path> folder = FolderNamed(*path, home.home))
                bottle.prefix = *folder;
    bottle.named = NamesGame(entry.filename().native()) || NamesGame(bottle.prefix.filename().native());
    const std::optional<std::string> yml =
        ReadLauncherFile(home, bottle.prefix / "bottle.yml", kMaxBottleFile, Format::Yaml);
    const BottleFile file = yml ? ReadBottleFile(*yml, kMaxPrograms) : BottleFile();
    bottle.named = bottle.named || NamesGame(file.name);
    for (const BottleProgram& program : file.programs) {
        bottle.named = bottle.named || NamesGame(program.name) || NamesGame(program.path) || NamesGame(program.folder);
        for (const std::optional<fs::path>& folder :
             {ProgramFolder(program.path, home.home, bottle.prefix), RecordedFolder(program.folder, home.home, bottle.prefix)})
            if (folder)
                bottle.programFolders.push_back(*folder);
    }
    return bottle;
}

// A game Bottles runs with umu (bottles/backend/umu/repository.py,
// UmuGameRepository: <data>/umu/games/<id>/game.yml; models.py, UmuGame and
// UmuPrefix.resolve): its executable's folder and its working directory,
// then its prefix, a path below <data>/umu when "managed" (the default),
// else an absolute one.
void UmuGamePlaces(const Home& home, const fs::path& umu, const fs::path& game, Places& places)
{
    const std::optional<std::string> yml = ReadLauncherFile(home, game / "game.yml", kMaxSmallFile, Format::Yaml);
    if (!yml)
        return;
    const UmuGameFile file = ReadUmuGameFile(*yml);
    const bool named = NamesGame(file.name) || NamesGame(file.executable) || NamesGame(file.workingDirectory);
    for (const std::optional<fs::path>& folder :
         {ProgramFolder(file.executable, home.home), RecordedFolder(file.workingDirectory, home.home)})
        if (folder)
            places.push_back({Place::Kind::GameFolder, *folder, named});
    std::optional<fs::path> prefix;
    if (!file.prefixManaged)
        prefix = FolderNamed(file.prefixPath, home.home);
    else if (const fs::path below = fs::path(file.prefixPath).lexically_normal();
             !file.prefixPath.empty() && below.is_relative() && *below.begin() != "..")
        prefix = umu / below;
    if (prefix)
        places.push_back({Place::Kind::WinePrefix, *prefix, named});
}

}  // namespace

Places BottlesPlaces(const Home& home)
{
    Places places;
    for (const fs::path& data : {home.dataHome / "bottles", home.home / ".var/app/com.usebottles.bottles/data/bottles"}) {
        std::vector<fs::path> folders;
        if (const std::optional<std::string> settings = ReadLauncherFile(home, data / "data.yml", kMaxSmallFile, Format::Yaml))
            if (const std::optional<std::string> custom = YamlText(*settings, "custom_bottles_path"))
                if (const std::optional<fs::path> folder = FolderNamed(*custom, home.home))
                    folders.push_back(*folder);
        folders.push_back(data / "bottles");
        for (const fs::path& folder : folders) {
            // Those named for the game by their folder first; a bottle is
            // named by its own records too.
            for (const Entry& entry : ListNamedFirst(home, folder)) {
                if (!IsFolder(entry.path))
                    continue;
                const Bottle bottle = ReadBottle(home, entry.path);
                if (IsFolder(bottle.prefix))
                    places.push_back({Place::Kind::WinePrefix, bottle.prefix, bottle.named});
                for (const fs::path& program : bottle.programFolders)
                    places.push_back({Place::Kind::GameFolder, program, bottle.named});
            }
        }
        const fs::path umu = data / "umu";
        for (const fs::path& game : ListSubfolders(home, umu / "games"))
            UmuGamePlaces(home, umu, game, places);
    }
    return places;
}

}  // namespace velinfo::launchers
