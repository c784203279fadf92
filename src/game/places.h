#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "game/launchers/launcher.h"

// Places where only some platforms keep the game. One file per platform
// implements them.
namespace velinfo {

// The install folders of the original game that GOG's installer recorded
// under HKLM\Software\GOG.com\Games\<id> ("gameName" beginning with
// "Neverwinter Nights", "path" holding nwncdkey.ini). Windows only.
std::vector<std::filesystem::path> GogGameFolders();

// Wine's default prefix, whose registry the search reads first: $WINEPREFIX,
// else ~/.wine. Linux only.
std::optional<std::filesystem::path> DefaultWinePrefix();

// Asks every source of places of this platform (the desktop's records, the
// launchers) once, in the search's order, and hands `sink` first the places
// their records name for the game, then the others.
// True as soon as `sink` has found the game. What their files cost is
// counted in the search's `budget`. Linux only.
bool LauncherPlaces(launchers::SearchBudget& budget, const launchers::PlaceSink& sink);

}  // namespace velinfo
