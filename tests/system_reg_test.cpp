// The lines of a Wine prefix's system.reg, one at a time.
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/unix/system_reg.h"

namespace {

using velinfo::wine::RegValue;

struct LineCase {
    const char* name;
    const char* line;
    std::optional<RegValue> value;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ValueLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ValueLineTest, Parses)
{
    const LineCase& c = GetParam();
    const std::optional<RegValue> got = velinfo::wine::ValueLine(c.line);
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (!got)
        return;
    EXPECT_EQ(got->name, c.value->name);
    EXPECT_EQ(got->isString, c.value->isString);
    EXPECT_EQ(got->data, c.value->data);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ValueLineTest,
    ::testing::Values(
        LineCase{"string", R"("Location"="C:\\NWN")", RegValue{"Location", true, R"(C:\NWN)"}},
        LineCase{"default_value", R"(@="x")", RegValue{"", true, "x"}},
        LineCase{"escaped_quote_in_the_name", R"("a\"b"="c")", RegValue{"a\"b", true, "c"}},
        LineCase{"octal_and_control_escapes", R"("n"="\101\t\e")", RegValue{"n", true, "A\t\x1b"}},
        LineCase{"lone_surrogate_is_replaced", R"("n"="\xd800x")", RegValue{"n", true, "\xEF\xBF\xBDx"}},
        LineCase{"other_type", R"("n"=dword:00000001)", RegValue{"n", false, ""}},
        LineCase{"no_equals_sign", R"("n" "x")", std::nullopt},
        LineCase{"comment", "#time=1db2f3a4c5d6e7f", std::nullopt},
        LineCase{"unterminated_text", R"("n"="x)", std::nullopt}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(SectionName, UnescapesTheKeyAndIgnoresOtherLines)
{
    EXPECT_EQ(velinfo::wine::SectionName(R"([Software\\BioWare\\NWN] 1797314003)").value_or("(none)"),
              R"(Software\BioWare\NWN)");
    EXPECT_EQ(velinfo::wine::SectionName(R"([a\]b])").value_or("(none)"), "a]b");
    EXPECT_FALSE(velinfo::wine::SectionName(R"([unterminated)"));
    EXPECT_FALSE(velinfo::wine::SectionName(R"("n"="[x]")"));
}

}  // namespace
