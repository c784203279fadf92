#include "game/launchers/launcher.h"

// Winetricks keeps the prefixes it makes in $XDG_DATA_HOME/wineprefixes
// (winetricks, W_PREFIXES_ROOT), one folder each.
namespace velinfo::launchers {

Places WinetricksPlaces(const Home& home)
{
    Places places;
    PrefixesIn(home, home.dataHome / "wineprefixes", places);
    return places;
}

}  // namespace velinfo::launchers
