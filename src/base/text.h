#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <wx/string.h>

// Every conversion between bytes and text in one place.
namespace velinfo {

// ASCII letters compared without case, as the registry compares key and
// value names and HTTP compares header names.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool ContainsNoCase(std::string_view text, std::string_view part);

// Each byte as its character in the Central European Windows code page,
// one character per byte; a byte the code page leaves undefined becomes
// U+FFFD, so one odd byte never empties the whole text.
wxString FromWindows1250(const char* bytes, std::size_t count);

// The bytes as UTF-8 where they are valid UTF-8, else one character per
// byte of the fallback: Windows-1250 or Latin-1.
wxString FromUtf8OrWindows1250(std::string_view bytes);
wxString FromUtf8OrLatin1(std::string_view bytes);

// The text without the characters that are not seen but can act on a
// line: controls (C0, DEL, C1), Unicode's format characters (Cf: bidi
// controls, zero widths) and its line and paragraph separators.
wxString WithoutHiddenCharacters(const wxString& text);

// Appends the Unicode code point `cp` to `out` as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace velinfo
