#include "game/places.h"

#include "platform/path.h"
#include "platform/registry.h"

namespace velinfo {

std::vector<std::filesystem::path> GogGameFolders()
{
    std::vector<std::filesystem::path> folders;
    RegistryKey games;
    if (!games.Open("Software\\GOG.com\\Games"))
        return folders;
    for (const wxString& id : games.SubkeyNames()) {
        RegistryKey game;
        if (!game.Open(("Software\\GOG.com\\Games\\" + id).utf8_str()))
            continue;
        const std::optional<wxString> name = game.StringValue("gameName");
        const std::optional<wxString> path = game.StringValue("path");
        // Whether its folder still holds a key is the search's to say: a
        // player who lost the key file is shown where the game is.
        if (name && path && name->StartsWith("Neverwinter Nights"))
            folders.push_back(PathOf(*path));
    }
    return folders;
}

// Windows players run the game without Wine or Linux launchers.
std::optional<std::filesystem::path> DefaultWinePrefix() { return std::nullopt; }

bool LauncherPlaces(launchers::SearchBudget&, const launchers::PlaceSink&) { return false; }

}  // namespace velinfo
