#include "game/launchers/launcher.h"

// CrossOver's bottles are Wine prefixes, one folder each.
namespace velinfo::launchers {

Places CrossOverPlaces(const Home& home)
{
    Places places;
    PrefixesIn(home, home.home / ".cxoffice", places);
    return places;
}

}  // namespace velinfo::launchers
