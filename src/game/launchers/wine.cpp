#include "game/launchers/launcher.h"

#include <glib.h>

// Plain Wine. An installer's Start-menu shortcuts become menu entries that
// Wine's menu builder writes (programs/winemenubuilder/winemenubuilder.c,
// write_menu_entry and write_desktop_entry): one .desktop file each below
// $XDG_DATA_HOME/applications/wine, desktop shortcuts in ~/Desktop, each
// with Exec=env WINEPREFIX="<the prefix>" wine ... and Path=<the folder the
// program starts in>. A game installed into a prefix of its own
// (~/.wine-nwn) is named nowhere else. Winetricks keeps the prefixes it
// makes in $XDG_DATA_HOME/wineprefixes (winetricks, W_PREFIXES_ROOT).
namespace velinfo::launchers {

struct MenuEntry {
    std::optional<fs::path> prefix;
    std::optional<fs::path> folder;
    bool named = false;
};

namespace {

constexpr std::size_t kMaxDesktopFile = 64u << 10;
// The menu builder nests entries as the Start menu does: a few levels.
constexpr int kMaxMenuDepth = 8;
constexpr std::size_t kMaxMenuEntries = 4096;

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
        found.named = NamesGame(name) || NamesGame(exec) || NamesGame(path);
        if (found.prefix || found.folder)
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
                entries.push_back(*entry);
    }
    if (depth < kMaxMenuDepth)
        for (const fs::path& below : ListSubfolders(home, folder))
            ReadMenuFolder(home, below, depth + 1, entries);
}

// Every menu entry once, read in the first pass and kept for the second.
const std::vector<MenuEntry>& MenuEntries(const Home& home)
{
    if (!home.memory->menuEntries) {
        home.memory->menuEntries = std::make_shared<std::vector<MenuEntry>>();
        ReadMenuFolder(home, home.dataHome / "applications/wine", 0, *home.memory->menuEntries);
        ReadMenuFolder(home, home.home / "Desktop", kMaxMenuDepth, *home.memory->menuEntries);
    }
    return *home.memory->menuEntries;
}

}  // namespace

bool WinePlaces(const Home& home, Pass pass, const PlaceSink& sink)
{
    for (const MenuEntry& entry : MenuEntries(home)) {
        if (!InPass(pass, entry.named))
            continue;
        if (entry.folder && sink({Place::Kind::GameFolder, *entry.folder}))
            return true;
        if (entry.prefix && sink({Place::Kind::WinePrefix, *entry.prefix}))
            return true;
        if (const std::optional<fs::path> holding = entry.folder ? PrefixHolding(*entry.folder) : std::nullopt)
            if (sink({Place::Kind::WinePrefix, *holding}))
                return true;
    }
    return PrefixesIn(home, home.dataHome / "wineprefixes", pass, sink);
}

}  // namespace velinfo::launchers
