#include "game/launchers/launcher.h"

#include "base/text.h"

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

bool PrefixesIn(const fs::path& folder, Pass pass, const PlaceSink& sink)
{
    const auto inPass = [pass](const fs::path& name) { return InPass(pass, NamesGame(name.native())); };
    for (const fs::path& prefix : FolderEntries(folder, inPass))
        if (IsFolder(prefix) && sink({Place::Kind::WinePrefix, prefix}))
            return true;
    return false;
}

}  // namespace velinfo::launchers
