#include "info/game_location.h"

#include "frame/texts.h"
#include "platform/registry.h"

namespace velinfo {

wxString FindGameLocation()
{
    RegistryKey key;
    if (!key.Open("Software\\BioWare\\NWN\\Neverwinter"))
        return text::kLocationNotFound;
    char value[512] = {};
    RegValueType type = RegValueType::Other;
    if (!key.QueryValue("Location", value, sizeof value, type) || type != RegValueType::String)
        return text::kLocationNotFound;
    return LocalFolderText(value);
}

}  // namespace velinfo
