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

struct BottlesInstall {
    std::vector<Bottle> bottles;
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

// Every bottle once, read in the first pass and kept for the second.
const std::vector<BottlesInstall>& Installs(const Home& home)
{
    if (home.memory->bottles)
        return *home.memory->bottles;
    home.memory->bottles = std::make_shared<std::vector<BottlesInstall>>();
    for (const fs::path& data : {home.dataHome / "bottles", home.home / ".var/app/com.usebottles.bottles/data/bottles"}) {
        BottlesInstall install;
        std::vector<fs::path> folders;
        if (const std::optional<std::string> settings = ReadLauncherFile(home, data / "data.yml", kMaxSmallFile, Format::Yaml))
            if (const std::optional<std::string> custom = YamlText(*settings, "custom_bottles_path"))
                if (const std::optional<fs::path> folder = FolderNamed(*custom, home.home))
                    folders.push_back(*folder);
        folders.push_back(data / "bottles");
        // Those named for the game by their folder first, so that a folder
        // of more bottles than are looked at never drops one of them.
        for (const fs::path& folder : folders)
            for (const bool named : {true, false}) {
                const auto wanted = [named](const fs::path& name) { return NamesGame(name.native()) == named; };
                for (const fs::path& entry : ListFolder(home, folder, wanted))
                    if (IsFolder(entry))
                        install.bottles.push_back(ReadBottle(home, entry));
            }
        home.memory->bottles->push_back(std::move(install));
    }
    return *home.memory->bottles;
}

}  // namespace

bool BottlesPlaces(const Home& home, Pass pass, const PlaceSink& sink)
{
    for (const BottlesInstall& install : Installs(home))
        for (const Bottle& bottle : install.bottles) {
            if (!InPass(pass, bottle.named))
                continue;
            if (IsFolder(bottle.prefix) && sink({Place::Kind::WinePrefix, bottle.prefix}))
                return true;
            for (const fs::path& folder : bottle.programFolders)
                if (sink({Place::Kind::GameFolder, folder}))
                    return true;
        }
    return false;
}

}  // namespace velinfo::launchers
