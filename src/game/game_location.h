#pragma once

#include <optional>

#include <wx/string.h>

#include "game/edition.h"
#include "game/launchers/budget.h"

namespace velinfo {

// The folder the folder field starts with: the first place, in the search's
// order, that holds a key file (the original game's registry entry, GOG's,
// the Enhanced Edition's user folders, the launchers' Wine prefixes).
// Where none does: the registry entry's folder if it exists, else the first
// Enhanced Edition user folder the game has made but not yet given a key
// (it holds nwn.ini or settings.tml), else the registry entry as stored.
// Nothing when there is none of these.
// With `preferred`, the edition the game server plays: a place whose key is
// the other edition's ends no search; the first of them is shown only where
// no place has a key of the preferred one.
std::optional<wxString> FindGameLocation(std::optional<GameEdition> preferred = std::nullopt);
// The same within other limits than the usual ones.
std::optional<wxString> FindGameLocation(const launchers::SearchLimits& limits,
                                         std::optional<GameEdition> preferred = std::nullopt);

}  // namespace velinfo
