#include "core/util/string_printf.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringPrintf, FormatsLikePrintf)
{
    struct Case { std::string text; const char* expected; };
    const Case cases[] = {
        {StringPrintf("%d of %d", 3, 12), "3 of 12"},
        {StringPrintf("%.3f az, %.3f el", 12.5, -3.25), "12.500 az, -3.250 el"},
        {StringPrintf("%ld%%", 42L), "42%"},
        {StringPrintf("%s", ""), ""},
        {StringPrintf("[%-4s|%4s]", "ab", "cd"), "[ab  |  cd]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

// Texts past the first buffer are kept whole, not cut at its size.
TEST(StringPrintf, KeepsLongTextsWhole)
{
    for (size_t length : {255u, 256u, 257u, 5000u}) {
        const std::string name(length, 'x');
        const std::string text = StringPrintf("<%s>", name.c_str());
        ASSERT_EQ(text.size(), length + 2) << length;
        EXPECT_EQ(text, "<" + name + ">");
    }
}
