#include "game/game_location.h"

#include <filesystem>
#include <set>

#include "base/text.h"
#include "game/places.h"
#include "platform/folders.h"
#include "platform/listing.h"
#include "platform/path.h"
#include "platform/registry.h"

namespace velinfo {

namespace {

namespace fs = std::filesystem;
using launchers::Pass;
using launchers::Place;

constexpr const char* kGameKey = "Software\\BioWare\\NWN\\Neverwinter";
// A Wine prefix has a user or two; more are not worth a look.
constexpr std::size_t kMaxUsers = 64;

// A folder whose key file a refresh can read: a regular file, not a FIFO
// under the name.
bool HoldsKeyFile(const fs::path& folder)
{
    std::error_code error;
    return fs::is_regular_file(folder / "nwncdkey.ini", error) || fs::is_regular_file(folder / "cdkey.ini", error);
}

// The Enhanced Edition's user folder below a folder of per-user files.
fs::path EnhancedEditionFolder(const fs::path& root) { return root / "Neverwinter Nights"; }

// The entries of `folder` named `name` in any case, in name order.
std::vector<fs::path> EntriesNamed(const fs::path& folder, std::string_view name)
{
    std::vector<fs::path> found;
    for (const fs::path& entry : FolderEntries(folder))
        if (EqualsNoCase(PathText(entry.filename()).utf8_string(), name))
            found.push_back(entry);
    return found;
}

// The original game's registry entry in a Wine prefix: a folder that holds
// its key file, or nothing.
std::optional<fs::path> RegisteredFolderIn(const fs::path& prefix)
{
    RegistryKey key;
    if (!key.OpenInWinePrefix(prefix, kGameKey))
        return std::nullopt;
    const std::optional<wxString> stored = key.StringValue("Location");
    if (!stored)
        return std::nullopt;
    const fs::path folder = PathOf(key.LocalFolder(*stored));
    return HoldsKeyFile(folder) ? std::optional<fs::path>(folder) : std::nullopt;
}

// The Enhanced Edition's user folder of any user of a Wine prefix:
// drive_c/users/<user>/Documents, then My Documents, users in name order,
// names in any case (older prefixes say "Users"). Links are followed, as a
// file manager does: Wine links Documents to the desktop's own folder.
std::optional<fs::path> UserFolderIn(const fs::path& prefix)
{
    for (const fs::path& users : EntriesNamed(prefix / "drive_c", "users")) {
        std::vector<fs::path> people = FolderEntries(users);
        if (people.size() > kMaxUsers)
            people.resize(kMaxUsers);
        for (const fs::path& user : people)
            for (const char* documents : {"Documents", "My Documents"})
                for (const fs::path& folder : EntriesNamed(user, documents))
                    if (HoldsKeyFile(EnhancedEditionFolder(folder)))
                        return EnhancedEditionFolder(folder);
    }
    return std::nullopt;
}

// Every place is looked at once, however many launchers name it.
class Search {
public:
    explicit Search(const std::optional<fs::path>& defaultPrefix)
    {
        if (defaultPrefix)
            Tried(*defaultPrefix);
    }

    std::optional<fs::path> Look(const Place& place)
    {
        if (!Tried(place.path))
            return std::nullopt;
        if (place.kind == Place::Kind::GameFolder)
            return HoldsKeyFile(place.path) ? std::optional<fs::path>(place.path) : std::nullopt;
        if (std::optional<fs::path> folder = RegisteredFolderIn(place.path))
            return folder;
        return UserFolderIn(place.path);
    }

    std::optional<fs::path> LauncherPlaces(Pass pass)
    {
        std::optional<fs::path> found;
        velinfo::LauncherPlaces(pass, [&](const Place& place) { return (found = Look(place)).has_value(); });
        return found;
    }

private:
    // False when the place was looked at before, or is not there.
    bool Tried(const fs::path& place)
    {
        std::error_code error;
        const fs::path real = fs::canonical(place, error);
        return !error && m_tried.insert(real).second;
    }

    std::set<fs::path> m_tried;
};

}  // namespace

std::optional<wxString> FindGameLocation()
{
    // Where the original game's installer recorded it, taken as stored: no
    // separator added or removed, no check that the folder exists.
    RegistryKey key;
    if (key.Open(kGameKey))
        if (const std::optional<wxString> stored = key.StringValue("Location"))
            return key.LocalFolder(*stored);

    // The Enhanced Edition's Windows build in Wine's default prefix.
    const std::optional<fs::path> defaultPrefix = DefaultWinePrefix();
    if (defaultPrefix)
        if (const std::optional<fs::path> folder = UserFolderIn(*defaultPrefix))
            return PathText(*folder);

    for (const fs::path& folder : GogGameFolders())
        return PathText(folder);

    for (const fs::path& root : UserGameFilesRoots())
        if (HoldsKeyFile(EnhancedEditionFolder(root)))
            return PathText(EnhancedEditionFolder(root));

    // The launchers' prefixes, those that name the game first. A prefix's
    // system.reg is read only when it is its turn.
    Search search(defaultPrefix);
    for (const Pass pass : {Pass::NamedForTheGame, Pass::Others})
        if (const std::optional<fs::path> folder = search.LauncherPlaces(pass))
            return PathText(*folder);
    return std::nullopt;
}

}  // namespace velinfo
