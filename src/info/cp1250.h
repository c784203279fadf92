#pragma once

#include <cstddef>

#include <wx/string.h>

namespace velinfo {

// Each byte as its character in the Central European Windows code page,
// one character per byte; a byte the code page leaves undefined becomes
// U+FFFD, so one odd byte never empties the whole text.
wxString FromWindows1250(const char* bytes, std::size_t count);

}  // namespace velinfo
