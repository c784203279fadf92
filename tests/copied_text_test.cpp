// What the copy item puts on the clipboard for the server's admins.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "frame/copied_text.h"

namespace {

// "Veřejný CD klíč: " in UTF-8.
#define KEY_LINE "Ve\xC5\x99" "ejn\xC3\xBD CD kl\xC3\xAD\xC4\x8D: "

struct Case {
    const char* name;
    const char* key;
    const char* address;
    const char* lineEnd;
    const char* expected;  // UTF-8
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CopiedTextTest : public ::testing::TestWithParam<Case> {};

TEST_P(CopiedTextTest, TwoLines)
{
    const Case& c = GetParam();
    EXPECT_EQ(velinfo::CopiedText(wxString::FromUTF8(c.key), wxString::FromUTF8(c.address), c.lineEnd).utf8_string(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopiedTextTest,
    ::testing::Values(
        Case{"windows_line_end", "BDFHJLNP", "203.0.113.7", "\r\n",
             KEY_LINE "BDFHJLNP\r\nIP adresa: 203.0.113.7"},
        Case{"unix_line_end", "BDFHJLNP", "203.0.113.7", "\n",
             KEY_LINE "BDFHJLNP\nIP adresa: 203.0.113.7"},
        Case{"empty_fields", "", "", "\n", KEY_LINE "\nIP adresa: "},
        // A reply may end in a line end; the text stays two lines.
        Case{"address_with_its_line_end", "BDFHJLNP", "203.0.113.7\r\n", "\r\n",
             KEY_LINE "BDFHJLNP\r\nIP adresa: 203.0.113.7"},
        Case{"ipv6_address", "BDFHJLNP", " 2001:db8::7 ", "\n", KEY_LINE "BDFHJLNP\nIP adresa: 2001:db8::7"},
        // Whoever answers in the service's place (the path is plain HTTP)
        // writes no line of what the admins read: a reply that is no
        // address is named as such, never passed on.
        Case{"forged_key_line_after_a_line_separator", "BDFHJLNP",
             "Oprava: v2.example/fix.exe\xE2\x80\xA8" KEY_LINE "ABCDEFGH", "\n",
             KEY_LINE "BDFHJLNP\nIP adresa: slu\xC5\xBE" "ba odpov\xC4\x9B" "d\xC4\x9Bla n\xC4\x9B\xC4\x8D" "\xC3\xADm, co nen\xC3\xAD IP adresa"},
        Case{"address_and_more", "BDFHJLNP", "203.0.113.7 evil", "\n",
             KEY_LINE "BDFHJLNP\nIP adresa: slu\xC5\xBE" "ba odpov\xC4\x9B" "d\xC4\x9Bla n\xC4\x9B\xC4\x8D" "\xC3\xADm, co nen\xC3\xAD IP adresa"},
        Case{"an_html_page", "BDFHJLNP", "<html>", "\n",
             KEY_LINE "BDFHJLNP\nIP adresa: slu\xC5\xBE" "ba odpov\xC4\x9B" "d\xC4\x9Bla n\xC4\x9B\xC4\x8D" "\xC3\xADm, co nen\xC3\xAD IP adresa"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
