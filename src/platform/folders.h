#pragma once

#include <filesystem>
#include <vector>

namespace velinfo {

// The folders where games keep their per-user files by this platform's
// convention, most likely first: on Windows the Documents known folder,
// wherever the user or OneDrive moved it; on Linux $XDG_DATA_HOME, else
// ~/.local/share, then the ones Steam's Flatpak and Snap give the games
// they run.
std::vector<std::filesystem::path> UserGameFilesRoots();

}  // namespace velinfo
