#include "game/launchers/heroic_files.h"

#include "game/launchers/json.h"

namespace velinfo::launchers {

std::vector<HeroicInstalled> HeroicInstalledGames(const std::string& json)
{
    std::vector<HeroicInstalled> games;
    const Json root = ParseJson(json);
    if (!root.is_object())
        return games;
    const auto installed = root.find("installed");
    if (installed == root.end() || !installed->is_array())
        return games;
    for (const Json& game : *installed)
        games.push_back({TextAt(game, "appName"), TextAt(game, "install_path")});
    return games;
}

std::string HeroicGamePrefix(const std::string& json, const std::string& appName)
{
    const Json root = ParseJson(json);
    const Json* game = ObjectAt(root, appName);
    return game ? TextAt(*game, "winePrefix") : std::string();
}

std::string HeroicDefaultPrefix(const std::string& json)
{
    const Json root = ParseJson(json);
    const Json* settings = ObjectAt(root, "defaultSettings");
    return settings ? TextAt(*settings, "winePrefix") : std::string();
}

std::vector<HeroicSideloaded> HeroicSideloadedGames(const std::string& json)
{
    std::vector<HeroicSideloaded> games;
    const Json root = ParseJson(json);
    const auto list = root.is_object() ? root.find("games") : root.end();
    if (!root.is_object() || list == root.end() || !list->is_array())
        return games;
    for (const Json& game : *list) {
        const Json* install = ObjectAt(game, "install");
        games.push_back({TextAt(game, "app_name"), TextAt(game, "title"), TextAt(game, "folder_name"),
                         install ? TextAt(*install, "executable") : std::string()});
    }
    return games;
}

}  // namespace velinfo::launchers
