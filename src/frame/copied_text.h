#pragma once

#include <wx/string.h>

namespace velinfo {

// The two lines the copy item puts on the clipboard: the public key and the
// address as their fields show them, joined by `lineEnd`, with none after
// the second. The key counts up to its first line end, so that it is always
// exactly two lines; the address line carries the field's text only when it
// is an IPv4 or IPv6 address, and otherwise says that the service answered
// something else.
wxString CopiedText(const wxString& key, const wxString& address, const wxString& lineEnd);

}  // namespace velinfo
