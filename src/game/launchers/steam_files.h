#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Steam's own files, as plain functions over their bytes.
namespace velinfo::launchers {

// The libraries listed in libraryfolders.vdf (config/ in current clients,
// steamapps/ in older ones) (Valve's text
// KeyValues: quoted keys and values, braces for nesting). Only the
// numbered entries are libraries: "<n>" { "path" "..." } today, "<n>"
// "..." in older files. Absolute paths only.
std::vector<std::string> SteamLibraryPaths(std::string_view vdf);

// A game the player added to Steam, from userdata/*/config/shortcuts.vdf.
struct SteamShortcut {
    std::uint32_t appId = 0;
    std::string name;
    std::string exe;          // the program, often in double quotes
    std::string startDir;     // the folder it starts in, likewise
    std::string launchOptions;  // a shell line: may name the prefix
};

// The entries of a shortcuts.vdf (Valve's binary KeyValues), at most
// `maxShortcuts` of them; none when the file is malformed.
std::vector<SteamShortcut> SteamShortcuts(std::string_view vdf, std::size_t maxShortcuts);

}  // namespace velinfo::launchers
