// Prints the folder the search finds in the home $HOME points at, or
// "(nothing)": the search alone, in a process of its own, for the tests
// that preload slow storage into it.
#include <cstdio>

#include "game/game_location.h"

int main()
{
    const std::optional<wxString> found = velinfo::FindGameLocation();
    std::printf("%s\n", found ? found->utf8_string().c_str() : "(nothing)");
    return 0;
}
