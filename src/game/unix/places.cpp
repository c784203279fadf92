#include "game/places.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "game/unix/launchers.h"
#include "platform/file.h"
#include "platform/unix/wine_prefix.h"

namespace velinfo {

namespace {

namespace fs = std::filesystem;

// The Enhanced Edition on Steam; its prefix is looked at before the others.
constexpr const char* kEnhancedEditionAppId = "704450";
// Launchers' own files are small; a bigger one is not theirs.
constexpr std::size_t kMaxLauncherFile = 1u << 20;

bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// The folders right inside `folder`, sorted by name: one level, no deeper.
std::vector<fs::path> Subfolders(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (IsFolder(it->path()))
            found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

// A launcher's text file, read through the safe helper; empty if unusable.
std::string ReadSmallFile(const fs::path& file)
{
    const FilePtr input = OpenOutsideFile(file.string(), FileMode::Binary);
    std::string text;
    if (!input)
        return text;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, input.get())) > 0) {
        if (text.size() + n > kMaxLauncherFile)
            return {};
        text.append(block, n);
    }
    return text;
}

// Collects prefixes once each, in the order first seen.
class PrefixList {
public:
    void Add(const fs::path& prefix)
    {
        std::error_code error;
        const fs::path real = fs::canonical(prefix, error);
        if (!error && IsFolder(real) && m_seen.insert(real).second)
            m_prefixes.push_back(prefix.string());
    }
    // Keeps `prefix` out of the list, as if it had been added already.
    void Skip(const fs::path& prefix)
    {
        std::error_code error;
        const fs::path real = fs::canonical(prefix, error);
        if (!error)
            m_seen.insert(real);
    }
    std::vector<std::string> Take() { return std::move(m_prefixes); }

private:
    std::set<fs::path> m_seen;
    std::vector<std::string> m_prefixes;
};

void AddSteamPrefixes(const fs::path& home, PrefixList& prefixes)
{
    std::set<fs::path> libraries;
    for (const char* root : {".steam/steam", ".local/share/Steam", ".var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
        if (!IsFolder(home / root))
            continue;
        std::vector<fs::path> candidates = {home / root};
        for (const std::string& path :
             launchers::SteamLibraryPaths(ReadSmallFile(home / root / "steamapps/libraryfolders.vdf")))
            candidates.emplace_back(path);
        for (const fs::path& library : candidates) {
            std::error_code error;
            const fs::path real = fs::canonical(library, error);
            if (error || !libraries.insert(real).second)
                continue;
            const fs::path compat = library / "steamapps/compatdata";
            if (!IsFolder(compat))
                continue;
            prefixes.Add(compat / kEnhancedEditionAppId / "pfx");
            for (const fs::path& app : Subfolders(compat))
                prefixes.Add(app / "pfx");
        }
    }
}

void AddLutrisPrefixes(const fs::path& home, PrefixList& prefixes)
{
    for (const char* games : {".config/lutris/games", ".local/share/lutris/games"}) {
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::directory_iterator it(home / games, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".yml")
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            if (const auto prefix = launchers::LutrisPrefix(ReadSmallFile(file), home.string()))
                prefixes.Add(*prefix);
    }
}

}  // namespace

// GOG's entries are looked for in the Windows registry only.
std::vector<wxString> GogGameFolders() { return {}; }

std::vector<std::string> OtherWinePrefixes()
{
    const std::string homeText = wine::HomeFolder();
    if (homeText.empty())
        return {};
    const fs::path home = homeText;
    PrefixList prefixes;
    prefixes.Skip(wine::DefaultPrefix());  // read first, on its own
    AddSteamPrefixes(home, prefixes);
    AddLutrisPrefixes(home, prefixes);
    for (const char* bottles : {".local/share/bottles/bottles", ".var/app/com.usebottles.bottles/data/bottles/bottles"})
        for (const fs::path& bottle : Subfolders(home / bottles))
            prefixes.Add(bottle);
    for (const fs::path& prefix : Subfolders(home / ".PlayOnLinux/wineprefix"))
        prefixes.Add(prefix);
    return prefixes.Take();
}

}  // namespace velinfo
