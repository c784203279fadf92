#include "platform/folders.h"

#include <cstdlib>

#include "base/text.h"
#include "platform/unix/wine_prefix.h"

namespace velinfo {

wxString UserGameFilesRoot()
{
    // Only an absolute $XDG_DATA_HOME counts, as the XDG rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return FromUtf8OrLatin1(data);
    const std::string home = wine::HomeFolder();
    return home.empty() ? wxString() : FromUtf8OrLatin1(home + "/.local/share");
}

}  // namespace velinfo
