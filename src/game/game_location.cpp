#include "game/game_location.h"

#include "platform/registry.h"

namespace velinfo {

std::optional<wxString> FindGameLocation()
{
    RegistryKey key;
    if (!key.Open("Software\\BioWare\\NWN\\Neverwinter"))
        return std::nullopt;
    const std::optional<wxString> stored = key.StringValue("Location");
    if (!stored)
        return std::nullopt;
    // Taken as stored: no separator added or removed, no check that it exists.
    return key.LocalFolder(*stored);
}

}  // namespace velinfo
