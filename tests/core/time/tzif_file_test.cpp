/*
 * Checks that the rule text at the end of a compiled zone file is extracted, from bytes in memory
 * and from a file on disk, and that damaged input is refused with an exact reason. The inputs come
 * from MakeTzif; the cut and patched ones are derived from one good file.
 */
#include "core/time/tzif_file.h"
#include "tests/support/test_support.h"
#include "tzif_fixture.h"

#include <gtest/gtest.h>

TEST(TzifFile, RuleTextFollowsBothDataBlocks)
{
    std::string rule, error;
    ASSERT_TRUE(ParseTzifRuleText(MakeTzif("EST5EDT,M3.2.0,M11.1.0"), rule, error)) << error;
    EXPECT_EQ(rule, "EST5EDT,M3.2.0,M11.1.0");
    ASSERT_TRUE(ParseTzifRuleText(MakeTzif("<+0545>-5:45", '3'), rule, error)) << error;
    EXPECT_EQ(rule, "<+0545>-5:45");

    CTestSandbox box;
    ASSERT_TRUE(WriteTextFile(box.Path("Zone"), MakeTzif("CET-1CEST,M3.5.0,M10.5.0/3")));
    ASSERT_TRUE(ReadTzifRuleText(box.Path("Zone"), rule, error)) << error;
    EXPECT_EQ(rule, "CET-1CEST,M3.5.0,M10.5.0/3");
}

TEST(TzifFile, DamagedFilesAreRefusedWithAReason)
{
    const std::string good = MakeTzif("EST5EDT,M3.2.0,M11.1.0");
    std::string huge = good;
    // Offset 32 is the top byte of the fourth big-endian count in the first header, so 0 becomes
    // 0x7F000000, about 2.1 billion.
    huge[4 + 1 + 15 + 12] = '\x7F'; // a count of transitions far beyond the file
    struct Case {
        std::string name, bytes, reason;
    };
    // The first header and its data take 54 bytes, so 60 leaves six bytes of the second header; 24
    // is the 22-byte rule with its two line feeds.
    const Case cases[] = {
        {"empty", "", "it is not a compiled zone file"},
        {"text", "EST5EDT\n", "it is not a compiled zone file"},
        {"first version", MakeTzif("", '\0'), "the zone file is of the first version, which carries no rule"},
        {"cut in the second header", good.substr(0, 60), "the zone file is cut short or damaged"},
        {"cut before the rule", good.substr(0, good.size() - 24), "the zone file is cut short or damaged"},
        {"rule without its line feed", good.substr(0, good.size() - 1), "the zone file's rule is cut short"},
        {"count beyond the file", huge, "the zone file is cut short or damaged"},
        {"no rule", MakeTzif(""), "the zone file carries no rule"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a refusal that touches the caller's rule shows.
        std::string rule = "unchanged", error;
        EXPECT_FALSE(ParseTzifRuleText(c.bytes, rule, error)) << c.name;
        EXPECT_EQ(error, c.reason) << c.name;
        EXPECT_EQ(rule, "unchanged") << c.name;
    }

    std::string rule, error;
    EXPECT_FALSE(ReadTzifRuleText("/nonexistent/zone/file", rule, error));
    EXPECT_EQ(error, "the zone file cannot be opened");
}
