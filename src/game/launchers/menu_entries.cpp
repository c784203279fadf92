#include "game/launchers/launcher.h"

#include <glib.h>

// The desktop's menu entries and desktop shortcuts. Every launcher that
// installs a game writes one, naming the program it starts: Wine's menu
// builder for a prefix's Start-menu shortcuts (programs/winemenubuilder/
// winemenubuilder.c, write_desktop_entry: Exec=env WINEPREFIX="<prefix>"
// wine ..., Path=<the folder the program starts in>), Minigalaxy
// (minigalaxy/installer.py, create_applications_file: Path=<the game's
// folder>), PortProton (data_from_portwine/scripts/functions_helper: Exec=env
// "<scripts>/start.sh" "<the game's exe>", copied to the menu and the
// desktop), the original game's Linux client by hand (Exec=<folder>/nwmain).
// They lie anywhere below $XDG_DATA_HOME/applications, in the exported
// entries of the player's Flatpak apps, and on the desktop (the folder
// user-dirs.dirs names, and ~/Desktop).
namespace velinfo::launchers {

namespace {

constexpr std::size_t kMaxDesktopFile = 64u << 10;
// Menus nest as the Start menu does: a few levels.
constexpr int kMaxMenuDepth = 8;
constexpr std::size_t kMaxMenuEntries = 4096;
// An Exec line names a program and a few arguments.
constexpr gint kMaxExecWords = 32;

struct MenuEntry {
    std::optional<fs::path> folder;  // Path=
    std::optional<fs::path> prefix;  // WINEPREFIX= in Exec
    std::vector<fs::path> programs;  // the folders of the programs Exec names
    bool named = false;
};

// The system's own programs hold no game (velinfo's own rule: /usr/bin/env,
// flatpak, wine are in every second entry).
bool IsSystemFolder(const fs::path& folder)
{
    const std::string text = folder.native();
    for (const char* system : {"/usr/", "/bin", "/sbin", "/app/", "/snap/bin"})
        if (text.compare(0, std::char_traits<char>::length(system), system) == 0)
            return true;
    return false;
}

// The folders of the programs an Exec line names: each word that is a path
// (absolute, "~/...", or C:\... in the entry's prefix), as GLib splits it.
std::vector<fs::path> ProgramFolders(const std::string& exec, const fs::path& home,
                                     const std::optional<fs::path>& prefix)
{
    std::vector<fs::path> folders;
    gint count = 0;
    gchar** words = nullptr;
    if (exec.find('\0') != std::string::npos || !g_shell_parse_argv(exec.c_str(), &count, &words, nullptr))
        return folders;
    for (gint i = 0; i < count && i < kMaxExecWords; ++i)
        if (const std::optional<fs::path> folder = ProgramFolder(words[i], home, prefix))
            if (!IsSystemFolder(*folder))
                folders.push_back(*folder);
    g_strfreev(words);
    return folders;
}

// A desktop entry as a desktop reads it: GLib's key file reader, the
// Desktop Entry group.
std::optional<MenuEntry> ReadMenuEntry(const std::string& text, const fs::path& home)
{
    GKeyFile* file = g_key_file_new();
    std::optional<MenuEntry> entry;
    if (g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
        const auto value = [file](const char* key) {
            gchar* found = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr);
            std::string copy = found ? found : "";
            g_free(found);
            return copy;
        };
        const std::string name = value(G_KEY_FILE_DESKTOP_KEY_NAME);
        const std::string exec = value(G_KEY_FILE_DESKTOP_KEY_EXEC);
        const std::string path = value(G_KEY_FILE_DESKTOP_KEY_PATH);
        MenuEntry found;
        if (const std::optional<std::string> prefix = ShellAssignment(exec, "WINEPREFIX"))
            found.prefix = FolderNamed(*prefix, home);
        found.folder = FolderNamed(path, home);
        std::optional<fs::path> prefix = found.prefix;
        if (!prefix && found.folder)
            prefix = PrefixHolding(*found.folder);
        found.programs = ProgramFolders(exec, home, prefix);
        found.named = NamesGame(name) || NamesGame(exec) || NamesGame(path);
        if (found.prefix || found.folder || !found.programs.empty())
            entry = found;
    }
    g_key_file_free(file);
    return entry;
}

bool IsDesktopFile(const fs::path& name) { return name.extension() == ".desktop"; }

void ReadMenuFolder(const Home& home, const fs::path& folder, int depth, std::vector<MenuEntry>& entries)
{
    for (const fs::path& file : ListFolder(home, folder, IsDesktopFile)) {
        if (entries.size() == kMaxMenuEntries)
            return;
        if (const std::optional<std::string> text = ReadLauncherFile(home, file, kMaxDesktopFile))
            if (std::optional<MenuEntry> entry = ReadMenuEntry(*text, home.home))
                entries.push_back(std::move(*entry));
    }
    if (depth < kMaxMenuDepth)
        for (const fs::path& below : ListSubfolders(home, folder))
            ReadMenuFolder(home, below, depth + 1, entries);
}

}  // namespace

Places MenuEntryPlaces(const Home& home)
{
    std::vector<MenuEntry> entries;
    ReadMenuFolder(home, home.dataHome / "applications", 0, entries);
    // The entries Flatpak exports for the player's own installation, and
    // those each Flatpak app writes in its own data folder.
    ReadMenuFolder(home, home.dataHome / "flatpak/exports/share/applications", kMaxMenuDepth, entries);
    for (const fs::path& app : ListSubfolders(home, home.home / ".var/app"))
        ReadMenuFolder(home, app / "data/applications", 0, entries);
    // A desktop is one folder; its subfolders are the player's own.
    for (const fs::path& desktop : home.desktops)
        ReadMenuFolder(home, desktop, kMaxMenuDepth, entries);

    Places places;
    for (const MenuEntry& entry : entries) {
        if (entry.folder)
            places.push_back({Place::Kind::GameFolder, *entry.folder, entry.named});
        for (const fs::path& program : entry.programs)
            places.push_back({Place::Kind::GameFolder, program, entry.named});
        if (entry.prefix)
            places.push_back({Place::Kind::WinePrefix, *entry.prefix, entry.named});
        std::vector<fs::path> folders = entry.programs;
        if (entry.folder)
            folders.insert(folders.begin(), *entry.folder);
        for (const fs::path& folder : folders)
            if (const std::optional<fs::path> holding = PrefixHolding(folder))
                places.push_back({Place::Kind::WinePrefix, *holding, entry.named});
    }
    return places;
}

}  // namespace velinfo::launchers
