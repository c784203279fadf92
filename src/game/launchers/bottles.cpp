#include "game/launchers/launcher.h"

// Bottles keeps each bottle, a Wine prefix, in a folder of its own.
namespace velinfo::launchers {

bool BottlesPlaces(const Home& home, Pass pass, const PlaceSink& sink)
{
    return PrefixesIn(home, home.dataHome / "bottles/bottles", pass, sink) ||
           PrefixesIn(home, home.home / ".var/app/com.usebottles.bottles/data/bottles/bottles", pass, sink);
}

}  // namespace velinfo::launchers
