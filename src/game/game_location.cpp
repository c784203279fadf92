#include "game/game_location.h"

#include <filesystem>
#include <set>

#include "base/text.h"
#include "game/cd_key.h"
#include "game/places.h"
#include "game/trace.h"
#include "platform/folders.h"
#include "platform/listing.h"
#include "platform/path.h"
#include "platform/registry.h"

namespace velinfo {

namespace {

namespace fs = std::filesystem;
using launchers::Place;

constexpr const char* kGameKey = "Software\\BioWare\\NWN\\Neverwinter";
// A Wine prefix has a user or two; more are not worth a look.
constexpr std::size_t kMaxUsers = 64;

// A folder from whose key file a refresh would show a key: the refresh's
// own reader decides, so a key file without a usable key (the Enhanced
// Edition's empty YourKey= before its Multiplayer screen is opened) ends
// no search. Only an absolute folder names one: a relative one would be
// read against whatever folder velinfo was started in.
// The edition whose key it yields, or nothing.
std::optional<GameEdition> HoldsKeyFile(const fs::path& folder)
{
    const char* verdict = nullptr;
    std::optional<KeyOfEdition> key;
    if (!IsAbsolutePath(folder))
        verdict = "passed over: a relative path";
    else if (!IsFolder(folder))
        verdict = "passed over: not a folder";
    else if ((key = ReadPublicKeyOfEdition(PathText(folder))))
        verdict = key->edition == GameEdition::Enhanced ? "its key file yields a key (the Enhanced Edition's)"
                                                        : "its key file yields a key (the original game's)";
    else
        verdict = "passed over: no key file with a usable key";
    trace::Place(folder, verdict);
    if (!key)
        return std::nullopt;
    return key->edition;
}

// A key file is there, usable or not.
bool HoldsAnyKeyFile(const fs::path& folder)
{
    std::error_code error;
    return fs::is_regular_file(folder / "nwncdkey.ini", error) || fs::is_regular_file(folder / "cdkey.ini", error);
}

// The Enhanced Edition's user folder below a folder of per-user files.
fs::path EnhancedEditionFolder(const fs::path& root) { return root / "Neverwinter Nights"; }

// The Enhanced Edition writes its settings at first start, but its key only
// when the player first opens its Multiplayer screen: a user folder with
// its settings, or a key file with no key yet, is the game's all the same.
bool HoldsSettingsOnly(const fs::path& folder)
{
    std::error_code error;
    return fs::is_regular_file(folder / "nwn.ini", error) || fs::is_regular_file(folder / "settings.tml", error) ||
           HoldsAnyKeyFile(folder);
}

// Every place is looked at once, however many launchers name it. On the
// way it keeps the first Enhanced Edition user folder without a key, for
// when no place has one.
class Search {
public:
    Search(const std::optional<fs::path>& defaultPrefix, const launchers::SearchLimits& limits,
           std::optional<GameEdition> preferred)
        : m_budget(limits), m_preferred(preferred)
    {
        if (defaultPrefix)
            Tried(*defaultPrefix);
    }

    // Whether the search ends at `folder`: its key file yields a key, of
    // the edition the server plays where the build names one. A key of the
    // other edition is kept, for when no place has one of the server's.
    bool Takes(const fs::path& folder)
    {
        const std::optional<GameEdition> edition = HoldsKeyFile(folder);
        if (!edition)
            return false;
        if (!m_preferred || *edition == *m_preferred)
            return true;
        trace::Place(folder, "kept: not the edition the server plays, which is looked for further on");
        if (!m_otherEdition)
            m_otherEdition = PathText(folder);
        return false;
    }

    // The first folder with the other edition's key, where the server's
    // edition was looked for and not found.
    const std::optional<wxString>& OtherEdition() const { return m_otherEdition; }

    // The Enhanced Edition's user folder below `root`, if it holds a key file.
    std::optional<fs::path> UserFolder(const fs::path& root)
    {
        const fs::path folder = EnhancedEditionFolder(root);
        if (Takes(folder))
            return folder;
        if (!m_keyless && HoldsSettingsOnly(folder))
            m_keyless = folder;
        return std::nullopt;
    }

    // The same for any user of a Wine prefix: drive_c/users/<user>/Documents,
    // then My Documents, users in name order, names in any case (older
    // prefixes say "Users"). Links are followed, as a file manager does: Wine
    // links Documents to the desktop's own folder.
    std::optional<fs::path> UserFolderIn(const fs::path& prefix)
    {
        for (const fs::path& users : EntriesNamed(prefix / "drive_c", "users")) {
            std::vector<fs::path> people = Listed(FolderEntries(users, {}, &m_listed));
            if (people.size() > kMaxUsers)
                people.resize(kMaxUsers);
            for (const fs::path& user : people)
                for (const char* documents : {"Documents", "My Documents"})
                    for (const fs::path& folder : EntriesNamed(user, documents))
                        if (std::optional<fs::path> found = UserFolder(folder))
                            return found;
        }
        return std::nullopt;
    }

    // The launchers' prefixes, those that name the game first. A prefix's
    // system.reg is read only when it is its turn.
    std::optional<fs::path> LauncherPlaces()
    {
        std::optional<fs::path> found;
        velinfo::LauncherPlaces(m_budget, [&](const Place& place) { return (found = Look(place)).has_value(); });
        return found;
    }

    const std::optional<fs::path>& KeylessUserFolder() const { return m_keyless; }
    // Every registry entry met in the launchers' prefixes, in the search's
    // order, for when no place has a key.
    const std::vector<wxString>& StoredLocations() const { return m_stored; }

private:
    // The original game's registry entry in a Wine prefix: a folder that
    // holds its key file, or nothing; the entry is kept all the same.
    std::optional<fs::path> RegisteredFolderIn(const fs::path& prefix)
    {
        // Many prefixes may share one registry file through links: it is
        // read once.
        const std::optional<FileIdentity> registry = IdentityOf(prefix / "system.reg");
        if (registry && !m_registries.insert(*registry).second) {
            trace::Place(prefix / "system.reg", "passed over: read before, through another prefix");
            return std::nullopt;
        }
        RegistryKey key;
        if (!key.OpenInWinePrefix(prefix, kGameKey))
            return std::nullopt;
        for (const wxString& stored : key.StringValues("Location")) {
            const wxString local = key.LocalFolder(stored);
            if (const fs::path folder = PathOf(local); Takes(folder))
                return folder;
            m_stored.push_back(local);
        }
        return std::nullopt;
    }

    std::optional<fs::path> Look(const Place& place)
    {
        if (!Tried(place.path))
            return std::nullopt;
        if (place.kind != Place::Kind::GameFolder)
            trace::Place(place.path, "a Wine prefix: its registry entry and its users' Documents");
        if (place.kind == Place::Kind::GameFolder)
            return Takes(place.path) ? std::optional<fs::path>(place.path) : std::nullopt;
        if (std::optional<fs::path> folder = RegisteredFolderIn(place.path))
            return folder;
        return UserFolderIn(place.path);
    }

    // False when the place was looked at before, or is not there.
    bool Tried(const fs::path& place)
    {
        const std::optional<FileIdentity> identity = IdentityOf(place);
        if (!identity) {
            trace::Place(place, "passed over: not there");
            return false;
        }
        if (!m_tried.insert(*identity).second) {
            trace::Place(place, "passed over: looked at before (the same place by another name or link)");
            return false;
        }
        return true;
    }

    // The entries of `folder` named `name` in any case, in name order:
    // chosen while the folder is listed, so that a thousand other entries
    // beside them (a drive_c full of other programs) cap nothing away.
    std::vector<fs::path> EntriesNamed(const fs::path& folder, std::string_view name)
    {
        return Listed(FolderEntries(folder, [name](const fs::path& entry) {
            return EqualsNoCase(PathText(entry).utf8_string(), name);
        }, &m_listed));
    }

    // Counts what a listing cost in the search's budget.
    std::vector<fs::path> Listed(std::vector<fs::path> entries)
    {
        m_budget.CountEntries(m_listed);
        m_listed = 0;
        return entries;
    }

    launchers::SearchBudget m_budget;
    std::optional<GameEdition> m_preferred;
    std::optional<wxString> m_otherEdition;
    std::size_t m_listed = 0;
    std::set<FileIdentity> m_tried;
    std::set<FileIdentity> m_registries;
    std::optional<fs::path> m_keyless;
    std::vector<wxString> m_stored;
};

// "C:\..." or "C:/...": a Windows path from a drive's root.
bool IsDrivePath(const wxString& text)
{
    if (text.length() < 3 || text[1] != ':' || (text[2] != '\\' && text[2] != '/'))
        return false;
    const wxUniChar drive = text[0];
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
}

// Whether a folder as the registry stores it is there, on this system.
bool FolderExists(const wxString& folder)
{
    std::error_code error;
    const fs::path path = PathOf(folder);
    return IsAbsolutePath(path) && fs::is_directory(path, error);
}

}  // namespace

namespace {

std::optional<wxString> Find(const launchers::SearchLimits& limits, std::optional<GameEdition> preferred)
{
    const std::optional<fs::path> defaultPrefix = DefaultWinePrefix();
    Search search(defaultPrefix, limits, preferred);

    // Where the original game's installer recorded it, in either registry
    // view. Uninstalling the game often leaves the entry behind: it counts
    // first only when its folder holds a key file.
    std::vector<wxString> stored;
    RegistryKey key;
    if (!key.Open(kGameKey))
        trace::Note("no registry entry of the original game (HKLM\\Software\\BioWare\\NWN\\Neverwinter)");
    else
        for (const wxString& value : key.StringValues("Location")) {
            const wxString folder = key.LocalFolder(value);
            if (search.Takes(PathOf(folder)))
                return folder;
            stored.push_back(folder);
        }

    // The Enhanced Edition's Windows build in Wine's default prefix.
    if (defaultPrefix)
        if (const std::optional<fs::path> folder = search.UserFolderIn(*defaultPrefix))
            return PathText(*folder);

    // GOG's record of the original game counts, like every place, only
    // where a refresh would show a key from it; otherwise it is one more
    // folder the game was installed in.
    for (const fs::path& folder : GogGameFolders()) {
        if (search.Takes(folder))
            return PathText(folder);
        stored.push_back(PathText(folder));
    }

    for (const fs::path& root : UserGameFilesRoots())
        if (const std::optional<fs::path> folder = search.UserFolder(root))
            return PathText(*folder);

    if (const std::optional<fs::path> folder = search.LauncherPlaces())
        return PathText(*folder);
    // Only the other edition's key: the player plays that one here.
    if (search.OtherEdition())
        return search.OtherEdition();

    // No key anywhere. A player who lost the key file sees the folder the
    // game was installed in, whichever prefix recorded it; one who has not
    // yet opened the Enhanced Edition's Multiplayer screen sees its user
    // folder.
    stored.insert(stored.end(), search.StoredLocations().begin(), search.StoredLocations().end());
    for (const wxString& folder : stored)
        if (FolderExists(folder))
            return folder;
    if (search.KeylessUserFolder())
        return PathText(*search.KeylessUserFolder());
    // A relative entry names no folder: it would be read against the folder
    // velinfo was started in. A drive path with no drive mapped for it is
    // shown as stored, and so is an empty entry (the field then says so).
    for (const wxString& folder : stored)
        if (folder.empty() || IsAbsolutePath(PathOf(folder)) || IsDrivePath(folder))
            return folder;
    return std::nullopt;
}

}  // namespace

std::optional<wxString> FindGameLocation(std::optional<GameEdition> preferred)
{
    return FindGameLocation(launchers::SearchLimits(), preferred);
}

std::optional<wxString> FindGameLocation(const launchers::SearchLimits& limits, std::optional<GameEdition> preferred)
{
    trace::Note("the search begins");
    const std::optional<wxString> found = Find(limits, preferred);
    if (found)
        trace::Note("the folder field shows:", PathOf(*found));
    else
        trace::Note("nothing found: the folder field shows \"not found\"");
    return found;
}

}  // namespace velinfo
