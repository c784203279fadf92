#pragma once

#include <filesystem>
#include <string>

// A Wine prefix: the folder that holds one Windows installation's registry
// files and, under dosdevices/, the links that map its drive letters.
namespace velinfo::wine {

// The home folder: $HOME, else the user database's entry. Empty if none.
std::string HomeFolder();

// The prefix Wine itself uses by default: $WINEPREFIX, else ~/.wine.
std::string DefaultPrefix();

// Turns a folder as the prefix's registry stores it (UTF-8) into a folder
// on this system: a drive-letter path is mapped through the prefix's
// dosdevices link as Wine maps it (".." stops at the drive's root, a name
// missing as written is matched in any case, the folder shown is the one on
// disk); anything else is kept as stored.
std::filesystem::path LocalFolder(const std::filesystem::path& prefix, const std::string& stored);

}  // namespace velinfo::wine
