#include "platform/path.h"

// Windows names are UTF-16 both in the file system and in the text.
namespace velinfo {

wxString PathText(const std::filesystem::path& path) { return wxString(path.wstring()); }

std::filesystem::path PathOf(const wxString& text) { return std::filesystem::path(text.ToStdWstring()); }

}  // namespace velinfo
