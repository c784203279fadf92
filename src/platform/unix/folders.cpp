#include "platform/folders.h"

#include <cstdlib>

#include "base/text.h"
#include "platform/unix/wine_prefix.h"

namespace velinfo {

std::vector<wxString> UserGameFilesRoots()
{
    std::vector<wxString> roots;
    const std::string home = wine::HomeFolder();
    // Only an absolute $XDG_DATA_HOME counts, as the XDG rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        roots.push_back(FromUtf8OrLatin1(data));
    else if (!home.empty())
        roots.push_back(FromUtf8OrLatin1(home + "/.local/share"));
    if (!home.empty())
        roots.push_back(FromUtf8OrLatin1(home + "/.var/app/com.valvesoftware.Steam/.local/share"));
    return roots;
}

}  // namespace velinfo
