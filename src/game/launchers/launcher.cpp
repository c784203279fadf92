#include "game/launchers/launcher.h"

#include <glib.h>

#include "base/text.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/unix/wine_prefix.h"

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

namespace {

std::string_view Unquoted(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// "C:\Games\NWN" on drive C: of `prefix`; other drives have no fixed
// folder.
std::optional<fs::path> OnDriveC(std::string_view text, const std::optional<fs::path>& prefix)
{
    if (!prefix || text.size() < 3 || (text[0] != 'C' && text[0] != 'c') || text[1] != ':' ||
        (text[2] != '\\' && text[2] != '/') || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string rest(text.substr(3));
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    return *prefix / "drive_c" / fs::path(rest).relative_path();
}

}  // namespace

namespace {

// Lutris' game files nest three or four levels, Bottles' five. A file nested
// much deeper is none of them, and the parser would build its whole tree
// first.
constexpr int kMaxYamlDepth = 32;

}  // namespace

// Whether `yml` nests at most kMaxYamlDepth levels: flow collections ([ and
// {, outside quotes, which end with their line here), and block ones (each
// level indents further, or adds a "- " on the same line).
bool ShallowYaml(const std::string& yml)
{
    int flow = 0;
    char quote = 0;
    bool lineStart = true;
    int column = 0;
    for (const char c : yml) {
        if (c == '\n') {
            quote = 0;
            lineStart = true;
            column = 0;
            continue;
        }
        if (lineStart) {
            if (c == ' ' || c == '-' || c == '?' || c == '\t') {
                if (++column > 4 * kMaxYamlDepth)
                    return false;
                continue;
            }
            lineStart = false;
        }
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[' || c == '{') {
            if (++flow > kMaxYamlDepth)
                return false;
        } else if ((c == ']' || c == '}') && flow > 0) {
            --flow;
        }
    }
    return true;
}

std::optional<fs::path> RecordedFolder(std::string_view folder, const fs::path& home,
                                       const std::optional<fs::path>& prefix)
{
    folder = Unquoted(folder);
    if (std::optional<fs::path> onC = OnDriveC(folder, prefix))
        return onC;
    return FolderNamed(folder, home);
}

std::optional<fs::path> ProgramFolder(std::string_view program, const fs::path& home,
                                      const std::optional<fs::path>& prefix)
{
    std::optional<fs::path> file = RecordedFolder(program, home, prefix);
    if (!file || !file->has_relative_path())
        return std::nullopt;
    return file->lexically_normal().parent_path();
}

std::optional<fs::path> PrefixHolding(const fs::path& path)
{
    // Reached through the prefix's drive_c, or through its link for drive
    // C: (dosdevices/c:), as Wine's own menu entries name folders. Most
    // paths name neither (a shortcut's emulator, a game's own folder).
    const std::string& text = path.native();
    if (text.find("drive_c") == std::string::npos && text.find("dosdevices") == std::string::npos)
        return std::nullopt;
    fs::path prefix;
    for (const fs::path& part : path) {
        if ((part == "drive_c" || part == "dosdevices") && prefix.has_relative_path())
            return prefix;
        prefix /= part;
    }
    return std::nullopt;
}

fs::path ThroughDriveLink(const fs::path& path)
{
    fs::path prefix;
    for (auto part = path.begin(); part != path.end(); ++part) {
        const auto drive = std::next(part);
        if (*part == "dosdevices" && prefix.has_relative_path() && drive != path.end()) {
            // The rest as a drive path, mapped as the prefix's registry
            // entries are: the folder shown is the one on disk.
            std::string stored = drive->native();
            if (stored.size() != 2 || stored[1] != ':')
                return path;
            for (auto rest = std::next(drive); rest != path.end(); ++rest)
                stored += "\\" + rest->native();
            const fs::path local = wine::LocalFolder(prefix, stored);
            return local.is_absolute() ? local : path;
        }
        prefix /= *part;
    }
    return path;
}

std::optional<std::string> ShellAssignment(std::string_view line, std::string_view name)
{
    // A line without the name assigns nothing, whatever its words.
    if (line.find('\0') != std::string_view::npos || line.find(name) == std::string_view::npos)
        return std::nullopt;
    // GLib's own reading of shell words, as a desktop runs Exec lines.
    gint count = 0;
    gchar** words = nullptr;
    const std::string text(line);
    if (!g_shell_parse_argv(text.c_str(), &count, &words, nullptr))
        return std::nullopt;
    std::optional<std::string> value;
    const std::string wanted = std::string(name) + "=";
    for (gint i = 0; i < count && !value; ++i)
        if (std::string_view(words[i]).substr(0, wanted.size()) == wanted)
            value = std::string(words[i] + wanted.size());
    g_strfreev(words);
    return value;
}

std::optional<std::string> ReadLauncherFile(const Home& home, const fs::path& file, std::size_t maxBytes,
                                            Format format)
{
    SearchBudget& budget = *home.reading->budget;
    if (budget.Spent(format))
        return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOf(file);
    if (!identity || !home.reading->filesRead.insert(*identity).second)
        return std::nullopt;
    std::optional<std::string> text = ReadOutsideFile(file, maxBytes);
    budget.CountFile(text ? text->size() : 0, format);
    return text;
}

std::vector<fs::path> ListFolder(const Home& home, const fs::path& folder, const EntryFilter& keep)
{
    std::size_t listed = 0;
    std::vector<fs::path> found = FolderEntries(folder, keep, &listed);
    home.reading->budget->CountEntries(listed);
    return found;
}

std::vector<fs::path> ListSubfolders(const Home& home, const fs::path& folder)
{
    std::size_t listed = 0;
    std::vector<fs::path> found = Subfolders(folder, &listed);
    home.reading->budget->CountEntries(listed);
    return found;
}

std::vector<Entry> ListNamedFirst(const Home& home, const fs::path& folder, const EntryFilter& keep)
{
    std::vector<Entry> entries;
    for (const bool named : {true, false}) {
        if (!named && entries.empty() && !IsFolder(folder))
            break;  // no folder: not listed twice
        const auto wanted = [&keep, named](const fs::path& name) {
            return (!keep || keep(name)) && NamesGame(name.native()) == named;
        };
        for (fs::path& path : ListFolder(home, folder, wanted))
            entries.push_back({std::move(path), named});
    }
    return entries;
}

bool IsPrefixShaped(const fs::path& folder)
{
    std::error_code error;
    return fs::is_directory(folder / "drive_c", error) && fs::is_regular_file(folder / "system.reg", error);
}

void PrefixesIn(const Home& home, const fs::path& folder, Places& places, bool (*isPrefix)(const fs::path&))
{
    for (const auto& [prefix, named] : ListNamedFirst(home, folder))
        if (isPrefix(prefix))
            places.push_back({Place::Kind::WinePrefix, prefix, named});
}

}  // namespace velinfo::launchers
