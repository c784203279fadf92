#include "base/text.h"

#include <algorithm>

#include <wx/strconv.h>

namespace velinfo {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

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

wxString FromUtf8OrWindows1250(std::string_view bytes)
{
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!utf8.empty() || bytes.empty())
        return utf8;
    return FromWindows1250(bytes.data(), bytes.size());
}

wxString FromUtf8OrLatin1(std::string_view bytes)
{
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    if (!utf8.empty() || bytes.empty())
        return utf8;
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Through UTF-32, so that a code point beyond the BMP also comes out
    // whole where wxString holds UTF-16 (Windows).
    static const wxMBConvUTF32 utf32;
    out += wxString(reinterpret_cast<const char*>(&cp), utf32, sizeof cp).utf8_string();
}

}  // namespace velinfo
