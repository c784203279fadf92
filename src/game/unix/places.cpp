#include "game/places.h"

#include <cstdlib>

#include "platform/unix/user_dirs.h"
#include "platform/unix/wine_prefix.h"

namespace velinfo {

namespace {

using namespace launchers;

// Where the search looks after the system's own places, in this order (the
// developers' guide's "Where velinfo looks" has the same order): the
// desktop's general records first, then each launcher's own. Each is asked
// once; the places whose record names the game are looked at as soon as
// their source has given them, all others after the last source.
constexpr Launcher kLaunchers[] = {
    MenuEntryPlaces,    // every menu entry and desktop shortcut
    PrefixShapePlaces,  // prefixes by their shape where launchers make them
    SteamPlaces,        // Proton: the Enhanced Edition's prefix, non-Steam games'
    LutrisPlaces,       // native, then Flatpak
    BottlesPlaces,      // native, then Flatpak; bottles, then umu games
    PlayOnLinuxPlaces,
    MinigalaxyPlaces,
    FaugusPlaces,
    // Before its other games' many configs may spend the budget's JSON.
    HeroicPlaces,       // GOG install folders, added games, prefixes; native, then Flatpak
    CrossOverPlaces,
    WinetricksPlaces,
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
    Reading reading;
    reading.budget = &budget;
    Home folders{home, XdgFolder("XDG_CONFIG_HOME", home, ".config"), XdgFolder("XDG_DATA_HOME", home, ".local/share"),
                 {}, &reading};
    if (const std::optional<fs::path> desktop = wine::UserDir("XDG_DESKTOP_DIR"))
        folders.desktops.push_back(*desktop);
    folders.desktops.push_back(folders.home / "Desktop");
    Places others;
    for (const Launcher launcher : kLaunchers)
        for (Place& place : launcher(folders)) {
            // The folder field shows the folder as it is on disk.
            place.path = ThroughDriveLink(place.path);
            if (!place.named)
                others.push_back(std::move(place));
            else if (sink(place))
                return true;
        }
    for (const Place& place : others)
        if (sink(place))
            return true;
    return false;
}

}  // namespace velinfo
