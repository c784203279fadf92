#pragma once

#include <vector>

#include <wx/string.h>

namespace velinfo {

// The folders where games keep their per-user files by this platform's
// convention, most likely first: on Windows the Documents known folder,
// wherever the user or OneDrive moved it; on Linux $XDG_DATA_HOME, else
// ~/.local/share, then the one Steam's Flatpak gives the games it runs.
std::vector<wxString> UserGameFilesRoots();

}  // namespace velinfo
