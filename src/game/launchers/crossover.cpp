#include "game/launchers/launcher.h"

// CrossOver's bottles are Wine prefixes, one folder each.
namespace velinfo::launchers {

bool CrossOverPlaces(const Home& home, Pass pass, const PlaceSink& sink)
{
    return PrefixesIn(home, home.home / ".cxoffice", pass, sink);
}

}  // namespace velinfo::launchers
