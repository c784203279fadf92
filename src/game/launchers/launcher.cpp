#include "game/launchers/launcher.h"

#include "base/text.h"
#include "platform/file.h"
#include "platform/path.h"

namespace velinfo::launchers {

bool NamesGame(std::string_view name)
{
    return ContainsNoCase(name, "neverwinter") || ContainsNoCase(name, "nwn");
}

std::optional<fs::path> FolderNamed(std::string_view text, const fs::path& home)
{
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (text.substr(0, 2) == "~/" && !home.empty())
        return home / fs::path(std::string(text.substr(2)));
    if (text.empty() || text[0] != '/')
        return std::nullopt;
    return fs::path(std::string(text));
}

std::optional<std::string> ReadLauncherFile(const Home& home, const fs::path& file, std::size_t maxBytes,
                                            Format format)
{
    SearchBudget& budget = *home.memory->budget;
    if (format == Format::Yaml ? budget.YamlSpent() : budget.Spent())
        return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOf(file);
    if (!identity || !home.memory->filesRead.insert(*identity).second)
        return std::nullopt;
    std::optional<std::string> text = ReadOutsideFile(file, maxBytes);
    budget.CountFile(text ? text->size() : 0, format == Format::Yaml);
    return text;
}

std::vector<fs::path> ListFolder(const Home& home, const fs::path& folder, const EntryFilter& keep)
{
    std::size_t listed = 0;
    std::vector<fs::path> found = FolderEntries(folder, keep, &listed);
    home.memory->budget->CountEntries(listed);
    return found;
}

std::vector<fs::path> ListSubfolders(const Home& home, const fs::path& folder)
{
    std::size_t listed = 0;
    std::vector<fs::path> found = Subfolders(folder, &listed);
    home.memory->budget->CountEntries(listed);
    return found;
}

bool PrefixesIn(const Home& home, const fs::path& folder, Pass pass, const PlaceSink& sink)
{
    const auto inPass = [pass](const fs::path& name) { return InPass(pass, NamesGame(name.native())); };
    for (const fs::path& prefix : ListFolder(home, folder, inPass))
        if (IsFolder(prefix) && sink({Place::Kind::WinePrefix, prefix}))
            return true;
    return false;
}

}  // namespace velinfo::launchers
