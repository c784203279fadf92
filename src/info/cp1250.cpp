#include "info/cp1250.h"

#include <wx/strconv.h>

namespace velinfo {

wxString FromWindows1250(const char* bytes, std::size_t count)
{
    static const wxCSConv cp1250(wxFONTENCODING_CP1250);
    wxString text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            text += wxUniChar(byte);
            continue;
        }
        wchar_t wide[2] = {};
        const char one[2] = {bytes[i], '\0'};
        const size_t n = cp1250.ToWChar(wide, 2, one, 1);
        // The code page leaves five bytes undefined; some converters fail on
        // them, Windows maps them to C1 controls. Either way: U+FFFD.
        const bool defined = n == 1 && !(wide[0] == 0 || (wide[0] >= 0x80 && wide[0] <= 0x9F));
        text += defined ? wxUniChar(wide[0]) : wxUniChar(0xFFFD);
    }
    return text;
}

}  // namespace velinfo
