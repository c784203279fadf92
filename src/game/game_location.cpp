#include "game/game_location.h"

#include <algorithm>
#include <filesystem>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "base/text.h"
#include "game/places.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace velinfo {

namespace {

constexpr const char* kGameKey = "Software\\BioWare\\NWN\\Neverwinter";

// A folder whose key file a refresh can read. wxFileExists counts regular
// files only: a FIFO under the name does not count.
bool HoldsKeyFile(const wxString& folder)
{
    return wxFileExists(folder + "/nwncdkey.ini") || wxFileExists(folder + "/cdkey.ini");
}

// The Enhanced Edition's user folder below a folder of per-user files.
wxString EnhancedEditionFolder(const wxString& root)
{
    return root + wxFileName::GetPathSeparator() + "Neverwinter Nights";
}

// The original game's registry entry in another Wine prefix: a folder that
// holds its key file, or nothing.
std::optional<wxString> RegisteredFolderIn(const std::string& prefix)
{
    RegistryKey key;
    if (!key.OpenInWinePrefix(prefix, kGameKey))
        return std::nullopt;
    const std::optional<wxString> stored = key.StringValue("Location");
    if (!stored)
        return std::nullopt;
    const wxString folder = key.LocalFolder(*stored);
    return HoldsKeyFile(folder) ? std::optional<wxString>(folder) : std::nullopt;
}

// The Enhanced Edition's user folder of any user of a Wine prefix
// (drive_c/users/*/Documents), users in name order.
std::optional<wxString> UserFolderIn(const std::string& prefix)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> users;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(prefix) / "drive_c/users", error), end; !error && it != end;
         it.increment(error))
        users.push_back(it->path());
    std::sort(users.begin(), users.end());
    for (const fs::path& user : users) {
        const wxString folder = EnhancedEditionFolder(FromUtf8OrLatin1((user / "Documents").string()));
        if (HoldsKeyFile(folder))
            return folder;
    }
    return std::nullopt;
}

}  // namespace

std::optional<wxString> FindGameLocation()
{
    // Where the original game's installer recorded it, taken as stored: no
    // separator added or removed, no check that the folder exists.
    RegistryKey key;
    if (key.Open(kGameKey))
        if (const std::optional<wxString> stored = key.StringValue("Location"))
            return key.LocalFolder(*stored);

    for (const wxString& folder : GogGameFolders())
        return folder;

    for (const wxString& root : UserGameFilesRoots())
        if (HoldsKeyFile(EnhancedEditionFolder(root)))
            return EnhancedEditionFolder(root);

    // Every other Wine prefix: cheap checks (does the prefix exist) were
    // made when it was listed; its system.reg is read only when it is its
    // turn.
    for (const std::string& prefix : OtherWinePrefixes()) {
        if (std::optional<wxString> folder = RegisteredFolderIn(prefix))
            return folder;
        if (std::optional<wxString> folder = UserFolderIn(prefix))
            return folder;
    }
    return std::nullopt;
}

}  // namespace velinfo
