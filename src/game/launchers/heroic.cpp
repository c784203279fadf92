#include "game/launchers/launcher.h"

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
    return ReadLauncherFile(home, file, maxBytes).value_or(std::string());
}

std::string ReadConfig(const Home& home, const fs::path& file) { return ReadOnce(home, file, kMaxConfigFile); }

// A prefix of Heroic's: its pfx/ first, where Proton keeps drive_c.
bool PrefixAt(const fs::path& prefix, const PlaceSink& sink)
{
    return (IsFolder(prefix / "pfx") && sink({Place::Kind::WinePrefix, prefix / "pfx"})) ||
           (IsFolder(prefix) && sink({Place::Kind::WinePrefix, prefix}));
}

bool Prefix(const std::string& named, const Home& home, const PlaceSink& sink)
{
    const std::optional<fs::path> prefix = FolderNamed(named, home.home);
    return prefix && PrefixAt(*prefix, sink);
}

bool GamePrefix(const fs::path& config, const std::string& appName, const Home& home, const PlaceSink& sink)
{
    return Prefix(HeroicGamePrefix(ReadConfig(home, config / "GamesConfig" / (appName + ".json")), appName), home,
                  sink);
}

bool Configured(const Home& home, const fs::path& config, Pass pass, const PlaceSink& sink)
{
    if (pass == Pass::NamedForTheGame) {
        const std::string list = ReadOnce(home, config / "gog_store/installed.json", kMaxInstalledList);
        for (const HeroicInstalled& game : HeroicInstalledGames(list)) {
            if (!IsGameId(game.appName))
                continue;
            const std::optional<fs::path> folder = FolderNamed(game.installPath, home.home);
            if (folder && sink({Place::Kind::GameFolder, *folder}))
                return true;
        }
        for (const char* id : kGogIds)
            if (GamePrefix(config, id, home, sink))
                return true;
        return false;
    }
    const auto isJson = [](const fs::path& name) { return name.extension() == ".json"; };
    for (const fs::path& file : ListFolder(home, config / "GamesConfig", isJson)) {
        const std::string appName = file.stem().native();
        if (file.extension() == ".json" && !IsGameId(appName) && GamePrefix(config, appName, home, sink))
            return true;
    }
    return Prefix(HeroicDefaultPrefix(ReadConfig(home, config / "config.json")), home, sink);
}

// Heroic's own prefix folders, one per game title.
bool TitledPrefixes(const Home& home, const fs::path& folder, Pass pass, const PlaceSink& sink)
{
    const auto inPass = [pass](const fs::path& name) { return InPass(pass, NamesGame(name.native())); };
    for (const fs::path& prefix : ListFolder(home, folder, inPass))
        if (PrefixAt(prefix, sink))
            return true;
    return false;
}

}  // namespace

bool HeroicPlaces(const Home& home, Pass pass, const PlaceSink& sink)
{
    for (const fs::path& config : ConfigFolders(home))
        if (Configured(home, config, pass, sink))
            return true;
    const fs::path prefixes = home.home / "Games/Heroic/Prefixes";
    return TitledPrefixes(home, prefixes, pass, sink) || TitledPrefixes(home, prefixes / "default", pass, sink);
}

}  // namespace velinfo::launchers
