#include "game/places.h"

#include <wx/filefn.h>

#include "platform/registry.h"

namespace velinfo {

std::vector<wxString> GogGameFolders()
{
    std::vector<wxString> folders;
    RegistryKey games;
    if (!games.Open("Software\\GOG.com\\Games"))
        return folders;
    for (const wxString& id : games.SubkeyNames()) {
        RegistryKey game;
        if (!game.Open(("Software\\GOG.com\\Games\\" + id).utf8_str()))
            continue;
        const std::optional<wxString> name = game.StringValue("gameName");
        const std::optional<wxString> path = game.StringValue("path");
        if (name && path && name->StartsWith("Neverwinter Nights") && wxFileExists(*path + "\\nwncdkey.ini"))
            folders.push_back(*path);
    }
    return folders;
}

// Windows players run the game without Wine.
std::vector<std::string> OtherWinePrefixes() { return {}; }

}  // namespace velinfo
