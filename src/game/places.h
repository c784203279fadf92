#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

// Places where only some platforms keep the game, each list in the order
// the search tries them. One file per platform implements them.
namespace velinfo {

// The install folders of the original game that GOG's installer recorded
// under HKLM\Software\GOG.com\Games\<id> ("gameName" beginning with
// "Neverwinter Nights", "path" holding nwncdkey.ini). Windows only.
std::vector<wxString> GogGameFolders();

// The Wine prefixes of the launchers players use, besides Wine's default
// prefix: Steam's Proton prefixes in every library, then Lutris', Bottles'
// and PlayOnLinux's. Linux only.
std::vector<std::string> OtherWinePrefixes();

}  // namespace velinfo
