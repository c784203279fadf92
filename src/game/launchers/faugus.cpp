#include "game/launchers/launcher.h"

#include "game/launchers/json.h"

// Faugus Launcher keeps its games in games.json below its data folder
// (faugus/path_manager.py, GAMES_JSON: $XDG_DATA_HOME/faugus-launcher, the
// Flatpak's own data folder when run from it): a list of objects whose
// "path" is the game's program and "prefix" its Wine prefix (utils.py,
// GAME_FIELDS), both written as the player typed them and expanded when
// the game starts (runner.py, expand_path).
namespace velinfo::launchers {

namespace {

constexpr std::size_t kMaxGamesFile = 4u << 20;
constexpr std::size_t kMaxGames = 4096;

// "~/..." as FolderNamed takes it, and "$HOME/..." the same; no other
// variable is expanded (velinfo's own rule: the home is the one a player
// types).
std::string WithHome(std::string text)
{
    if (text.compare(0, 6, "$HOME/") == 0 || text.compare(0, 8, "${HOME}/") == 0)
        text = "~" + text.substr(text[1] == '{' ? 7 : 5);
    return text;
}

}  // namespace

Places FaugusPlaces(const Home& home)
{
    Places places;
    for (const fs::path& file :
         {home.dataHome / "faugus-launcher/games.json",
          home.home / ".var/app/io.github.Faugus.faugus-launcher/data/faugus-launcher/games.json"}) {
        const std::optional<std::string> text = ReadLauncherFile(home, file, kMaxGamesFile, Format::Json);
        const Json games = text ? ParseJson(*text) : Json();
        if (!games.is_array())
            continue;
        std::size_t taken = 0;
        for (const Json& game : games) {
            if (++taken > kMaxGames)
                break;
            const std::string title = TextAt(game, "title"), path = WithHome(TextAt(game, "path")),
                              prefix = WithHome(TextAt(game, "prefix"));
            const bool named = NamesGame(title) || NamesGame(path) || NamesGame(prefix);
            const std::optional<fs::path> recordedPrefix = FolderNamed(prefix, home.home);
            if (const std::optional<fs::path> program = ProgramFolder(path, home.home, recordedPrefix))
                places.push_back({Place::Kind::GameFolder, *program, named});
            if (recordedPrefix)
                places.push_back({Place::Kind::WinePrefix, *recordedPrefix, named});
        }
    }
    return places;
}

}  // namespace velinfo::launchers
