#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include <wx/string.h>

namespace velinfo {

// A path as the folder field shows it, and back. The two are exact inverses
// for every path the file system can hold: on Linux a name's bytes need not
// be UTF-8 (a home named in Latin-1 still works), so bytes that are not
// valid UTF-8 travel through the text as private-use characters, as the
// toolkit's own file-name conversion does.
wxString PathText(const std::filesystem::path& path);
std::filesystem::path PathOf(const wxString& text);

// What a file or folder is, whatever its name: the same for every name and
// link it is reached by (device and file number). Nothing when it is not
// there. One call to the system, where resolving the name would take one
// per part of it.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;

// Whether a path names one place whatever folder velinfo runs in. On
// Windows a share's path (\\server\share\...) is one too, which the
// toolchain's std::filesystem does not say.
bool IsAbsolutePath(const std::filesystem::path& path);
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

}  // namespace velinfo
