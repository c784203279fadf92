#include "game/launchers/launcher.h"

// Wine prefixes by their shape (drive_c beside system.reg), in the folders
// launchers make them in when the player names none, each folder listed
// once; a prefix whose folder's name names the game is named for it. A
// launcher whose own records velinfo does not read still leaves its
// prefixes there:
//   ~/Games/umu/<GAMEID>: umu-launcher's default (umu/umu_run.py,
//     check_env; a STORE set by hand gives ~/Games/<STORE>, among the
//     player's own folders, which are not looked through);
//   ~/Faugus/<game>: Faugus Launcher's (faugus/path_manager.py,
//     PREFIXES_DIR);
//   ~/PortProton/data/prefixes/<name>: PortProton's (data_from_portwine/
//     scripts/start.sh links ~/PortProton to its folder, native or
//     Flatpak);
//   ~/.Phoenicis/containers/wineprefix/<name>: Phoenicis' containers
//     (PhoenicisOrg/scripts, Engines/Wine: application.user.containers +
//     "/wineprefix/"), and the same in its Flatpak's folder;
//   <Bottles' data>/umu/prefixes/<id>: Bottles' umu games
//     (bottles/backend/umu/repository.py, prefixes_root).
namespace velinfo::launchers {

Places PrefixShapePlaces(const Home& home)
{
    const fs::path& h = home.home;
    Places places;
    for (const fs::path& folder : {
             h / "Games/umu",
             h / "Faugus",
             h / "PortProton/data/prefixes",
             h / ".Phoenicis/containers/wineprefix",
             h / ".var/app/org.phoenicis.playonlinux/.Phoenicis/containers/wineprefix",
             home.dataHome / "bottles/umu/prefixes",
             h / ".var/app/com.usebottles.bottles/data/bottles/umu/prefixes",
         })
        // The folders other programs make there are passed over.
        PrefixesIn(home, folder, places, IsPrefixShaped);
    return places;
}

}  // namespace velinfo::launchers
