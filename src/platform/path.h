#pragma once

#include <filesystem>

#include <wx/string.h>

namespace velinfo {

// A path as the folder field shows it, and back. The two are exact inverses
// for every path the file system can hold: on Linux a name's bytes need not
// be UTF-8 (a home named in Latin-1 still works), so bytes that are not
// valid UTF-8 travel through the text as private-use characters, as the
// toolkit's own file-name conversion does.
wxString PathText(const std::filesystem::path& path);
std::filesystem::path PathOf(const wxString& text);

}  // namespace velinfo
