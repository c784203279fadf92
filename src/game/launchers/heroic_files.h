#pragma once

#include <string>
#include <vector>

// Heroic's own files, as plain functions over their bytes (JSON).
namespace velinfo::launchers {

// A game of gog_store/installed.json: {"installed": [{"appName", "install_path", ...}]}.
struct HeroicInstalled {
    std::string appName;
    std::string installPath;
};
std::vector<HeroicInstalled> HeroicInstalledGames(const std::string& json);

// The "winePrefix" of GamesConfig/<appName>.json: {"<appName>": {"winePrefix": ...}}.
std::string HeroicGamePrefix(const std::string& json, const std::string& appName);

// The default prefix of config.json: {"defaultSettings": {"winePrefix": ...}}.
std::string HeroicDefaultPrefix(const std::string& json);

// A game added with "Add Game", of sideload_apps/library.json:
// {"games": [{"app_name", "title", "folder_name", "install": {"executable"}}]}.
struct HeroicSideloaded {
    std::string appName, title, folder, executable;
};
std::vector<HeroicSideloaded> HeroicSideloadedGames(const std::string& json);

}  // namespace velinfo::launchers
