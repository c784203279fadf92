#include "game/places.h"

#include <cstdlib>

#include "platform/unix/wine_prefix.h"

namespace velinfo {

namespace {

using namespace launchers;

// The launchers, in the order the search asks them (the README's "Where
// velinfo looks" has the same order). Each is asked twice: first for the
// places whose own record names the game, then for the rest.
constexpr Launcher kLaunchers[] = {
    SteamPlaces,        // Proton: the Enhanced Edition's prefix, non-Steam games'
    LutrisPlaces,       // native, then Flatpak
    BottlesPlaces,      // native, then Flatpak
    PlayOnLinuxPlaces,
    HeroicPlaces,       // GOG install folders, then prefixes; native, then Flatpak
    CrossOverPlaces,
    WinePlaces,         // plain Wine's menu entries, then winetricks' prefixes
};

// An XDG base folder: the variable when it holds an absolute path, else
// its default below the home.
fs::path XdgFolder(const char* variable, const fs::path& home, const char* fallback)
{
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    return home / fallback;
}

}  // namespace

// GOG's entries are looked for in the Windows registry only.
std::vector<fs::path> GogGameFolders() { return {}; }

std::optional<fs::path> DefaultWinePrefix()
{
    const std::string prefix = wine::DefaultPrefix();
    return prefix.empty() ? std::nullopt : std::optional<fs::path>(prefix);
}

bool LauncherPlaces(SearchBudget& budget, const PlaceSink& sink)
{
    const std::string home = wine::HomeFolder();
    if (home.empty())
        return false;
    Memory memory;
    memory.budget = &budget;
    const Home folders{home, XdgFolder("XDG_CONFIG_HOME", home, ".config"),
                       XdgFolder("XDG_DATA_HOME", home, ".local/share"), &memory};
    for (const Pass pass : {Pass::NamedForTheGame, Pass::Others})
        for (const Launcher launcher : kLaunchers)
            if (launcher(folders, pass, sink))
                return true;
    return false;
}

}  // namespace velinfo
