#pragma once

#include <wx/string.h>

namespace velinfo {

// The two lines the copy item puts on the clipboard: the public key and the
// address as their fields show them, joined by `lineEnd`, with none after
// the second. A field's text counts up to its first line end (a reply may
// end in one), so that it is always exactly two lines.
wxString CopiedText(const wxString& key, const wxString& address, const wxString& lineEnd);

}  // namespace velinfo
