#include "game/launchers/launcher.h"

// PlayOnLinux keeps one Wine prefix per folder.
namespace velinfo::launchers {

Places PlayOnLinuxPlaces(const Home& home)
{
    Places places;
    PrefixesIn(home, home.home / ".PlayOnLinux/wineprefix", places);
    return places;
}

}  // namespace velinfo::launchers
