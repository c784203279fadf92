#pragma once

#include <cstdio>
#include <optional>

#include <wx/string.h>

namespace velinfo {

// The player's public CD key: eight characters of the first "Key1=" line of
// nwncdkey.ini in `folder` (the folder text as the user sees it), or nothing
// when the file or a usable first key line is missing.
std::optional<wxString> ReadPublicKey(const wxString& folder);

// The same, from an open key file.
std::optional<wxString> PublicKeyFromFile(std::FILE* file);

}  // namespace velinfo
