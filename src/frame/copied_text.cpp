#include "frame/copied_text.h"

#include "frame/texts.h"

namespace velinfo {

namespace {

wxString FirstLine(const wxString& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

wxString CopiedText(const wxString& key, const wxString& address, const wxString& lineEnd)
{
    return text::kCopiedKey + FirstLine(key) + lineEnd + text::kCopiedAddress + FirstLine(address);
}

}  // namespace velinfo
