#include "game/launchers/launcher.h"

// PlayOnLinux keeps one Wine prefix per folder.
namespace velinfo::launchers {

bool PlayOnLinuxPlaces(const Home& home, Pass pass, const PlaceSink& sink)
{
    return PrefixesIn(home, home.home / ".PlayOnLinux/wineprefix", pass, sink);
}

}  // namespace velinfo::launchers
