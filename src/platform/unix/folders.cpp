#include "platform/folders.h"

#include <cstdlib>

#include "platform/unix/user_dirs.h"
#include "platform/unix/wine_prefix.h"

namespace velinfo {

std::vector<std::filesystem::path> UserGameFilesRoots()
{
    std::vector<std::filesystem::path> roots;
    const std::string home = wine::HomeFolder();
    // Only an absolute $XDG_DATA_HOME counts, as the XDG rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        roots.emplace_back(data);
    else if (!home.empty())
        roots.emplace_back(home + "/.local/share");
    if (!home.empty()) {
        roots.emplace_back(home + "/.var/app/com.valvesoftware.Steam/.local/share");
        roots.emplace_back(home + "/snap/steam/common/.local/share");
        // The Enhanced Edition under plain Wine, in any prefix: Wine links
        // each prefix's Documents to the desktop's own (dlls/shell32/shellpath.c, its
        // links to the XDG user folders), so its user folder is there.
        roots.push_back(wine::UserDir("XDG_DOCUMENTS_DIR").value_or(std::filesystem::path(home) / "Documents"));
    }
    return roots;
}

// Only Windows redirects a legacy program's writes; Wine does not.
std::optional<std::filesystem::path> VirtualStoreCopy(const std::filesystem::path&) { return std::nullopt; }

}  // namespace velinfo
