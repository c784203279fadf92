// Windows-1250, as the key files, server names and replies of Czech
// machines are written.
#include <gtest/gtest.h>
#include <wx/strconv.h>

#include "base/text.h"

namespace {

// The table against the system's own converter, byte by byte: where the
// converter knows a character it is the same one, and the five bytes it
// does not know are U+FFFD.
TEST(Windows1250, EveryByteAsTheSystemsConverterReadsIt)
{
    const wxCSConv system(wxFONTENCODING_CP1250);
    ASSERT_TRUE(system.IsOk());
    int undefined = 0;
    for (int byte = 1; byte < 256; ++byte) {
        const char one[2] = {static_cast<char>(byte), '\0'};
        wchar_t wide[2] = {};
        const size_t n = system.ToWChar(wide, 2, one, 1);
        const bool known = n == 1 && wide[0] != 0 && !(wide[0] >= 0x80 && wide[0] <= 0x9F);
        const wxString got = velinfo::FromWindows1250(one, 1);
        ASSERT_EQ(got.length(), 1u) << byte;
        EXPECT_EQ(static_cast<unsigned>(got[0].GetValue()), known ? static_cast<unsigned>(wide[0]) : 0xFFFDu)
            << "byte " << byte;
        undefined += !known;
    }
    EXPECT_EQ(undefined, 5);
}

}  // namespace
