/*
 * Checks the quoting, escaping and lookup of values in desktop entry text. Writing goes through
 * QuoteExecArgument for each argument, JoinExecArguments for the line and EscapeDesktopString for
 * the file; SplitExecValue undoes all of it in one call.
 */
#include "app/shell/desktop_entry.h"

#include <gtest/gtest.h>

TEST(DesktopEntry, ExecArgumentsRoundTrip)
{
    const std::string arguments[] = {
        "/usr/bin/sorvane",          "/opt/my station/sorvane", "/data/100%/a.mac",
        "/d/quote\"and$dollar",      "/d/back\\slash",          "/d/tab\there",
        "-StartIn:/work dir/x",      "",
    };
    for (const auto& argument : arguments) {
        // The tested argument stands between two others, so one that vanished or split at a blank
        // would change the count of 3. %f is passed unquoted because quoting doubles the percent
        // sign, as in /a/50%%.
        const std::string line = JoinExecArguments({QuoteExecArgument("/bin/prog"), QuoteExecArgument(argument), "%f"});
        std::vector<std::string> parsed;
        ASSERT_TRUE(SplitExecValue(EscapeDesktopString(line), parsed)) << argument;
        ASSERT_EQ(parsed.size(), 3u) << argument;
        EXPECT_EQ(parsed[0], "/bin/prog");
        EXPECT_EQ(parsed[1], argument);
        EXPECT_EQ(parsed[2], "%f");
    }
}

TEST(DesktopEntry, QuotingFollowsTheRules)
{
    EXPECT_EQ(QuoteExecArgument("/usr/bin/sorvane"), "/usr/bin/sorvane");
    EXPECT_EQ(QuoteExecArgument("/opt/my station/sorvane"), "\"/opt/my station/sorvane\"");
    EXPECT_EQ(QuoteExecArgument("/a/b$c"), "\"/a/b\\$c\"");
    EXPECT_EQ(QuoteExecArgument("/a/50%"), "/a/50%%");
    // In the file, the string escapes double the backslashes once more.
    EXPECT_EQ(EscapeDesktopString(QuoteExecArgument("/a/b$c")), "\"/a/b\\\\$c\"");
}

TEST(DesktopEntry, UnclosedQuoteIsRefused)
{
    std::vector<std::string> parsed;
    EXPECT_FALSE(SplitExecValue("\"/opt/my station/sorvane", parsed));
}

TEST(DesktopEntry, FindsValueInItsGroupOnly)
{
    // Another group holds an Exec line first, so a search that ignored groups would return wrong.
    // The blanks around the equals sign are not part of the value.
    const std::string content = "# comment\n[Other]\nExec=wrong\n[Desktop Entry]\nName=Sorvane\nExec = /bin/x %f\n";
    std::string value;
    ASSERT_TRUE(FindDesktopEntryValue(content, "Desktop Entry", "Exec", value));
    EXPECT_EQ(value, "/bin/x %f");
    EXPECT_FALSE(FindDesktopEntryValue(content, "Desktop Entry", "Icon", value));
}
