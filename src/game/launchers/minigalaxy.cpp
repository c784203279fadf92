#include "game/launchers/launcher.h"

#include "game/launchers/json.h"

// Minigalaxy installs each GOG game in a folder of its own below its
// install folder (minigalaxy/config.py, install_dir: config.json's
// "install_dir", else paths.py DEFAULT_INSTALL_DIR, ~/GOG Games; game.py,
// set_install_dir: <install_dir>/<the game's name>). A Windows game runs in
// that folder's prefix/ (installer.py, extract_by_wine), where GOG's setup
// installs to C:\game, a link back to the game's folder; the original
// game keeps its key file there.
namespace velinfo::launchers {

namespace {

constexpr std::size_t kMaxConfigFile = 64u << 10;

// config.json's install folder; nothing when the file says none.
std::optional<fs::path> InstallFolder(const Home& home, const fs::path& config)
{
    const std::optional<std::string> text = ReadLauncherFile(home, config, kMaxConfigFile, Format::Json);
    return text ? FolderNamed(TextAt(ParseJson(*text), "install_dir"), home.home) : std::nullopt;
}

}  // namespace

Places MinigalaxyPlaces(const Home& home)
{
    std::vector<fs::path> installs;
    for (const fs::path& config :
         {home.configHome / "minigalaxy/config.json",
          home.home / ".var/app/io.github.sharkwouter.Minigalaxy/config/minigalaxy/config.json"})
        if (const std::optional<fs::path> folder = InstallFolder(home, config))
            installs.push_back(*folder);
    installs.push_back(home.home / "GOG Games");
    Places places;
    for (const fs::path& install : installs) {
        for (const auto& [game, named] : ListNamedFirst(home, install)) {
            if (!IsFolder(game))
                continue;
            places.push_back({Place::Kind::GameFolder, game, named});
            if (IsFolder(game / "prefix"))
                places.push_back({Place::Kind::WinePrefix, game / "prefix", named});
        }
    }
    return places;
}

}  // namespace velinfo::launchers
