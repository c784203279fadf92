#pragma once

#include <cstdio>
#include <optional>

#include <wx/string.h>

#include "game/edition.h"

namespace velinfo {

// The folder a refresh reads for the folder text as the user typed it: the
// text itself when it names a folder. Otherwise the text without white
// space around it and one pair of surrounding double quotes (Explorer's
// "Copy as path" adds them), and, when that names a key file itself, the
// folder that holds it. Else the text as typed, which names nothing.
wxString FolderToRead(const wxString& typed);

// The player's public CD key from the key file in the folder a refresh reads
// for `folder` (the folder text as the user sees it), or nothing when no
// usable key is found there: the
// first "Key1=" line of the original game's nwncdkey.ini, or, only where
// that file cannot be opened, the first "YourKey=" line of the [NWN1]
// section of the Enhanced Edition's cdkey.ini.
std::optional<wxString> ReadPublicKey(const wxString& folder);

// The same, with the edition whose key file gave it: nwncdkey.ini is the
// original game's, cdkey.ini the Enhanced Edition's.
struct KeyOfEdition {
    wxString key;
    GameEdition edition;
};
std::optional<KeyOfEdition> ReadPublicKeyOfEdition(const wxString& folder);

// The same, from an open nwncdkey.ini or cdkey.ini.
std::optional<wxString> PublicKeyFromNwnCdKeyIni(std::FILE* file);
std::optional<wxString> PublicKeyFromCdKeyIni(std::FILE* file);

}  // namespace velinfo
