#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the Linux game launchers write about their Wine prefixes. Their files
// are outside input: whatever they say is only ever used as a folder to
// look in.
namespace velinfo::launchers {

// The "path" values of Steam's steamapps/libraryfolders.vdf (Valve's text
// KeyValues format: quoted keys and values, braces for nesting).
std::vector<std::string> SteamLibraryPaths(std::string_view vdf);

// The prefix a Lutris game's .yml names under game: prefix:, with a
// leading ~ turned into `home`.
std::optional<std::string> LutrisPrefix(const std::string& yml, const std::string& home);

}  // namespace velinfo::launchers
