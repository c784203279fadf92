#include "platform/unix/wine_prefix.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>


namespace velinfo::wine {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : std::string();
}

std::string DefaultPrefix()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.wine";
}

std::filesystem::path LocalFolder(const std::filesystem::path& prefix, const std::string& stored)
{
    const bool drivePath =
        stored.size() >= 2 && std::isalpha(static_cast<unsigned char>(stored[0])) && stored[1] == ':';
    if (!drivePath || prefix.empty())
        return stored;
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(stored[0])));
    std::error_code error;
    const std::filesystem::path root =
        std::filesystem::canonical(prefix / "dosdevices" / (std::string(1, drive) + ":"), error);
    if (error)
        return stored;  // an unmapped drive is shown as stored

    std::string rest = stored.substr(2);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    std::string mapped = root.string();
    if (!rest.empty() && rest[0] != '/' && (mapped.empty() || mapped.back() != '/'))
        mapped += '/';
    if (!rest.empty() && rest[0] == '/' && !mapped.empty() && mapped.back() == '/')
        rest.erase(0, 1);
    return mapped + rest;
}

}  // namespace velinfo::wine
