#include "platform/xdg_folders.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {
// Sets or unsets one variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1); else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
} // namespace

TEST(XdgFolders, HomeComesFromHomeThenThePasswordEntryThenTheStateDirectory)
{
    CTestSandbox box;
    const std::string existing = box.Dir();
    struct Case { const char* home; const char* passwordHome; const char* state; std::string expected; };
    const Case cases[] = {
        {"/home/op", existing.c_str(), "/var/lib/sorvane", "/home/op"},
        {nullptr, existing.c_str(), "/var/lib/sorvane", existing},
        {"", existing.c_str(), nullptr, existing},
        // A relative HOME names no folder.
        {"op", existing.c_str(), nullptr, existing},
        // A system account's home that does not exist gives way to the service's state folder.
        {nullptr, "/nonexistent", "/var/lib/sorvane", "/var/lib/sorvane"},
        {nullptr, nullptr, "/var/lib/sorvane:/var/lib/other", "/var/lib/sorvane"},
        // Nothing known: empty, never /tmp.
        {nullptr, "/nonexistent", nullptr, ""},
        {nullptr, nullptr, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseHomeFolder(c.home, c.passwordHome, c.state), c.expected)
            << (c.home ? c.home : "(no HOME)") << " | " << (c.passwordHome ? c.passwordHome : "(no entry)");
}

TEST(XdgFolders, WithoutHomeTheFoldersAreUnderTheAccountsHomeNotTmp)
{
    ScopedVariable home("HOME", nullptr), config("XDG_CONFIG_HOME", nullptr), data("XDG_DATA_HOME", nullptr),
        state("XDG_STATE_HOME", nullptr);
    const std::string accountHome = UserHomeFolder();
    ASSERT_FALSE(accountHome.empty()) << "the test account has no home folder";
    EXPECT_EQ(XdgConfigHome(), accountHome + "/.config");
    EXPECT_EQ(XdgDataHome(), accountHome + "/.local/share");
    EXPECT_EQ(XdgStateHome(), accountHome + "/.local/state");
    EXPECT_EQ(NoHomeFolderMessage(), "");
    // A relative XDG variable is ignored, as the base directory rules say.
    ScopedVariable relative("XDG_DATA_HOME", "data");
    EXPECT_EQ(XdgDataHome(), accountHome + "/.local/share");
}
