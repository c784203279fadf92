#include "base/text.h"

#include <algorithm>

#include <wx/strconv.h>

namespace velinfo {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Unicode's format characters (Cf), line and paragraph separators (Zl,
// Zp): none of them is seen, all of them can reorder or break a line.
bool IsFormatOrSeparator(wxUint32 c)
{
    static const wxUint32 kRanges[][2] = {
        {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
        {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E},
        {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& range : kRanges)
        if (c >= range[0] && c <= range[1])
            return true;
    return false;
}

}  // namespace

wxString WithoutHiddenCharacters(const wxString& text)
{
    wxString shown;
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        if (code < 0x20 || (code >= 0x7F && code < 0xA0) || IsFormatOrSeparator(code))
            continue;
        shown += c;
    }
    return shown;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, part.size()), part))
            return true;
    return false;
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
    // Written out rather than through a converter: the registry reader calls
    // this for every escape of a file that may be megabytes of them.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    const auto byte = [&out](char32_t value) { out += static_cast<char>(value); };
    if (cp < 0x80) {
        byte(cp);
    } else if (cp < 0x800) {
        byte(0xC0 | cp >> 6);
        byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        byte(0xE0 | cp >> 12);
        byte(0x80 | (cp >> 6 & 0x3F));
        byte(0x80 | (cp & 0x3F));
    } else {
        byte(0xF0 | cp >> 18);
        byte(0x80 | (cp >> 12 & 0x3F));
        byte(0x80 | (cp >> 6 & 0x3F));
        byte(0x80 | (cp & 0x3F));
    }
}

}  // namespace velinfo
