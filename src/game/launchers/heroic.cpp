#include "game/launchers/launcher.h"

#include <set>

#include "game/launchers/heroic_files.h"

// Heroic installs GOG's games in folders of their own (install_path), and
// runs each in a Wine prefix that its GamesConfig/<appName>.json names, or
// else the default one of config.json. With Proton, drive_c is in the
// prefix's pfx/ (with umu a link back to the prefix itself, sometimes
// broken). Left to itself Heroic names a prefix for the game's title, in
// ~/Games/Heroic/Prefixes, or in its default/ folder (2023 to early 2026).
namespace velinfo::launchers {

namespace {

// GOG's product ids: the original game's Diamond Edition, the Enhanced
// Edition.
constexpr const char* kGogIds[] = {"1207658890", "1097893768"};
constexpr std::size_t kMaxInstalledList = 4u << 20;
constexpr std::size_t kMaxConfigFile = 256u << 10;

bool IsGameId(const std::string& appName)
{
    for (const char* id : kGogIds)
        if (appName == id)
            return true;
    return false;
}

std::vector<fs::path> ConfigFolders(const Home& home)
{
    return {home.configHome / "heroic", home.home / ".var/app/com.heroicgameslauncher.hgl/config/heroic"};
}

// A file of Heroic's, read once per search however many names or links lead
// to it (Heroic's Flatpak folder is often a link to the native one): a
// second time it reads as empty.
std::string ReadOnce(const Home& home, const fs::path& file, std::size_t maxBytes)
{
    return ReadLauncherFile(home, file, maxBytes, Format::Json).value_or(std::string());
}

std::string ReadConfig(const Home& home, const fs::path& file) { return ReadOnce(home, file, kMaxConfigFile); }

// A prefix of Heroic's: its pfx/ first, where Proton keeps drive_c.
void PrefixAt(const fs::path& prefix, bool named, Places& places)
{
    if (IsFolder(prefix / "pfx"))
        places.push_back({Place::Kind::WinePrefix, prefix / "pfx", named});
    if (IsFolder(prefix))
        places.push_back({Place::Kind::WinePrefix, prefix, named});
}

void Prefix(const std::string& recorded, const Home& home, bool named, Places& places)
{
    if (const std::optional<fs::path> prefix = FolderNamed(recorded, home.home))
        PrefixAt(*prefix, named, places);
}

void GamePrefix(const fs::path& config, const std::string& appName, const Home& home, bool named, Places& places)
{
    Prefix(HeroicGamePrefix(ReadConfig(home, config / "GamesConfig" / (appName + ".json")), appName), home, named,
           places);
}

// Games added with "Add Game" (src/backend/storeManagers/sideload/
// library.ts, addNewApp: sideload_apps/library.json, folder_name the
// executable's folder), named by their title; their prefix is in
// GamesConfig as for every game.
void Sideloaded(const Home& home, const fs::path& config, std::set<std::string>& seen, Places& places)
{
    const std::string list = ReadOnce(home, config / "sideload_apps/library.json", kMaxInstalledList);
    for (const HeroicSideloaded& game : HeroicSideloadedGames(list)) {
        const bool named = NamesGame(game.title) || NamesGame(game.folder) || NamesGame(game.executable);
        for (const std::optional<fs::path>& folder :
             {FolderNamed(game.folder, home.home), ProgramFolder(game.executable, home.home)})
            if (folder)
                places.push_back({Place::Kind::GameFolder, *folder, named});
        if (!game.appName.empty() && game.appName.find('/') == std::string::npos && seen.insert(game.appName).second)
            GamePrefix(config, game.appName, home, named, places);
    }
}

void Configured(const Home& home, const fs::path& config, Places& places)
{
    const std::string list = ReadOnce(home, config / "gog_store/installed.json", kMaxInstalledList);
    for (const HeroicInstalled& game : HeroicInstalledGames(list))
        if (IsGameId(game.appName))
            if (const std::optional<fs::path> folder = FolderNamed(game.installPath, home.home))
                places.push_back({Place::Kind::GameFolder, *folder, true});
    std::set<std::string> seen;
    for (const char* id : kGogIds) {
        seen.insert(id);
        GamePrefix(config, id, home, true, places);
    }
    Sideloaded(home, config, seen, places);
    const auto isJson = [](const fs::path& name) { return name.extension() == ".json"; };
    for (const fs::path& file : ListFolder(home, config / "GamesConfig", isJson)) {
        const std::string appName = file.stem().native();
        if (seen.insert(appName).second)
            GamePrefix(config, appName, home, false, places);
    }
    Prefix(HeroicDefaultPrefix(ReadConfig(home, config / "config.json")), home, false, places);
}

}  // namespace

Places HeroicPlaces(const Home& home)
{
    Places places;
    for (const fs::path& config : ConfigFolders(home))
        Configured(home, config, places);
    // Heroic's own prefix folders, one per game title.
    const fs::path prefixes = home.home / "Games/Heroic/Prefixes";
    for (const fs::path& folder : {prefixes, prefixes / "default"}) {
        for (const auto& [prefix, named] : ListNamedFirst(home, folder))
            PrefixAt(prefix, named, places);
    }
    return places;
}

}  // namespace velinfo::launchers
