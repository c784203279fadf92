#pragma once

#include <wx/string.h>

namespace velinfo {

// The folder NWN is installed in, from the game's registry entry, or
// "not found".
wxString FindGameLocation();

}  // namespace velinfo
