#pragma once

#include <wx/string.h>

namespace velinfo {

// The folder where games keep their per-user files by this platform's
// convention: on Windows the Documents known folder, wherever the user or
// OneDrive moved it; on Linux $XDG_DATA_HOME, else ~/.local/share. Empty
// when there is none.
wxString UserGameFilesRoot();

}  // namespace velinfo
