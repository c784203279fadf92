#pragma once

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace velinfo::testing {

// A player's home where Steam's second library lies on a share (a folder
// whose path holds kSlowShare; the slow_storage library makes every look-up
// there slow, or never answer), and the game is in a Wine prefix that only
// a Lutris game file names, read after Steam's libraries. The search must
// find it however long the share takes.
inline constexpr const char* kSlowShare = "slow-share";

struct SlowShareHome {
    TempDir home;
    SlowShareHome()
    {
        const std::string at = home.path().string();
        home.Write(".steam/steam/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + at +
                       "/.steam/steam\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + at + "/" + kSlowShare +
                       "/SteamLibrary\"\n\t}\n}\n");
        home.Write(std::string(kSlowShare) + "/SteamLibrary/steamapps/compatdata/704450/pfx/system.reg",
                   "WINE REGISTRY Version 2\n");
        home.Write(".config/lutris/games/neverwinter-nights-1700000000.yml",
                   "game:\n  exe: " + at + "/wine/nwn/drive_c/NWN/nwmain.exe\n  prefix: " + at + "/wine/nwn\n");
        home.Write("wine/nwn/system.reg", "WINE REGISTRY Version 2\n\n[Software\\\\Wow6432Node\\\\BioWare\\\\NWN\\\\"
                                          "Neverwinter] 1\n\"Location\"=\"C:\\\\NWN\"\n");
        home.Write("wine/nwn/drive_c/NWN/nwncdkey.ini", "[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n");
        std::filesystem::create_directories(home.path() / "wine/nwn/dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", home.path() / "wine/nwn/dosdevices/c:");
    }
    // The folder the search must find, and its public key.
    std::string Folder() const { return home.path().string() + "/wine/nwn/drive_c/NWN"; }
    static constexpr const char* kKey = "BDFHJLNP";
};

}  // namespace velinfo::testing
