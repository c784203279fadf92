#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Steam's own files, as plain functions over their bytes.
namespace velinfo::launchers {

// The libraries listed in steamapps/libraryfolders.vdf (Valve's text
// KeyValues: quoted keys and values, braces for nesting). Only the
// numbered entries are libraries: "<n>" { "path" "..." } today, "<n>"
// "..." in older files. Absolute paths only.
std::vector<std::string> SteamLibraryPaths(std::string_view vdf);

// A game the player added to Steam, from userdata/*/config/shortcuts.vdf.
struct SteamShortcut {
    std::uint32_t appId = 0;
    std::string name;
    std::string exe;
    std::string startDir;
};

// The entries of a shortcuts.vdf (Valve's binary KeyValues), at most
// `maxShortcuts` of them; none when the file is malformed.
std::vector<SteamShortcut> SteamShortcuts(std::string_view vdf, std::size_t maxShortcuts);

}  // namespace velinfo::launchers
