#include "frame/copied_text.h"

#include "frame/texts.h"
#include "net/address_lookup.h"

namespace velinfo {

namespace {

wxString FirstLine(const wxString& text) { return text.substr(0, text.find_first_of("\r\n")); }

// The address line carries the reply only when it is an address: whoever
// answered in the service's place must not write what the admins read.
wxString CopiedAddress(const wxString& address)
{
    if (address.empty())
        return address;
    if (!IsAddressReply(address))
        return text::kCopiedNotAnAddress;
    wxString trimmed = address;
    return trimmed.Trim(true).Trim(false);
}

}  // namespace

wxString CopiedText(const wxString& key, const wxString& address, const wxString& lineEnd)
{
    return text::kCopiedKey + FirstLine(key) + lineEnd + text::kCopiedAddress + CopiedAddress(address);
}

}  // namespace velinfo
