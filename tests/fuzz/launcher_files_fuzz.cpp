// Any bytes as each launcher's file: Steam's text and binary VDF and its
// shortcuts' launch options, Heroic's JSON, Lutris' YAML and database,
// Bottles' YAML, the desktop's user-dirs.dirs, and as a program's path. Whatever they hold, the result is a list
// of places (maybe empty), never a crash, a hang or an exception.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/launchers/heroic_files.h"
#include "game/launchers/bottles_files.h"
#include "game/launchers/launcher.h"
#include "game/launchers/lutris_files.h"
#include "game/launchers/steam_files.h"
#include "platform/unix/user_dirs.h"

using namespace velinfo::launchers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const std::string& path : SteamLibraryPaths(bytes))
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
            std::abort();
    SteamShortcuts(bytes, 4096);
    HeroicInstalledGames(bytes);
    HeroicGamePrefix(bytes, "1097893768");
    HeroicDefaultPrefix(bytes);
    HeroicSideloadedGames(bytes);
    ReadUmuGameFile(bytes);
    if (const auto desktop = velinfo::wine::UserDirIn(bytes, "XDG_DESKTOP_DIR", "/home/player"))
        if (!desktop->is_absolute())
            std::abort();
    const LutrisGameFile game = ReadLutrisGameFile(bytes, "/home/player");
    for (const auto& path : {game.prefix, game.exe, game.workingDir})
        if (path && !path->is_absolute())
            std::abort();
    ReadBottleFile(bytes, 256);
    YamlText(bytes, "custom_bottles_path");
    ShellAssignment(bytes, "STEAM_COMPAT_DATA_PATH");
    for (const auto& folder : {ProgramFolder(bytes, "/home/player", std::filesystem::path("/home/player/.wine")),
                               RecordedFolder(bytes, "/home/player")})
        if (folder && !folder->is_absolute())
            std::abort();
    SearchBudget budget;
    LutrisWineGames(bytes, budget);
    return 0;
}
