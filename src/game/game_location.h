#pragma once

#include <optional>

#include <wx/string.h>

namespace velinfo {

// The folder NWN is installed in, as its registry entry records it; nothing
// when there is no usable entry.
std::optional<wxString> FindGameLocation();

}  // namespace velinfo
