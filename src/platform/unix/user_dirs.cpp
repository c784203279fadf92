#include "platform/unix/user_dirs.h"

#include <cstdlib>

#include <glib.h>

#include "platform/file.h"
#include "platform/unix/wine_prefix.h"

namespace velinfo::wine {

namespace fs = std::filesystem;

namespace {

// The file holds a line per folder; a few hundred bytes.
constexpr std::size_t kMaxUserDirsFile = 64u << 10;

}  // namespace

std::optional<fs::path> UserDirIn(std::string_view text, std::string_view key, const fs::path& home)
{
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    const std::string wanted = std::string(key) + "=";
    std::optional<fs::path> found;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line(text.substr(start, end - start));
        start = end + 1;
        if (line.compare(0, wanted.size(), wanted) != 0)
            continue;
        gint count = 0;
        gchar** words = nullptr;
        if (!g_shell_parse_argv(line.c_str(), &count, &words, nullptr))
            continue;
        const std::string value = count == 1 ? std::string(words[0] + wanted.size()) : std::string();
        g_strfreev(words);
        // The last line for a key wins, as the shell that sources it sees it.
        // The home itself is how the file says the folder is switched off.
        if (value == "$HOME" || value == "$HOME/")
            found.reset();
        else if (value.compare(0, 6, "$HOME/") == 0 && !home.empty())
            found = home / value.substr(6);
        else if (!value.empty() && value[0] == '/')
            found = fs::path(value);
        else
            found.reset();
    }
    return found;
}

std::optional<fs::path> UserDir(std::string_view key)
{
    const std::string home = HomeFolder();
    if (home.empty())
        return std::nullopt;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path folder = config && config[0] == '/' ? fs::path(config) : fs::path(home) / ".config";
    const std::optional<std::string> text = ReadOutsideFile(folder / "user-dirs.dirs", kMaxUserDirsFile);
    return text ? UserDirIn(*text, key, home) : std::nullopt;
}

}  // namespace velinfo::wine
