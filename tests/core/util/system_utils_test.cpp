#include "core/util/system_utils.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(SystemUtils, DiskSpaceOfAnExistingOrFuturePath)
{
    CTestSandbox box;
    uint64_t freeBytes = 0, totalBytes = 0;
    ASSERT_TRUE(GetDiskSpace(box.Dir(), freeBytes, totalBytes));
    EXPECT_GT(totalBytes, 0u);
    EXPECT_LE(freeBytes, totalBytes);
    EXPECT_EQ(GetDiskTotalSpace(box.Path("not/yet/there.dat")), totalBytes);
    EXPECT_GT(GetDiskFreeBytes(box.Path("file.dat")), 0u);
}

TEST(SystemUtils, DiskThatCannotBeQueriedReportsFailureNotSpace)
{
    uint64_t freeBytes = 7, totalBytes = 7;
    EXPECT_FALSE(GetDiskSpace("", freeBytes, totalBytes));
    EXPECT_EQ(freeBytes, 0u);
    EXPECT_EQ(totalBytes, 0u);

    const DiskSpaceQuery failing = [](const std::string&, uint64_t& f, uint64_t& t) {
        f = 123;
        t = 456;
        return false;
    };
    EXPECT_FALSE(GetDiskSpace("/data", freeBytes, totalBytes, failing));
    EXPECT_EQ(freeBytes, 0u) << "a failed query leaves nothing behind";
    EXPECT_EQ(GetDiskFreeBytes("/data", failing), 0u);
    EXPECT_EQ(GetDiskTotalSpace("/data", failing), 0u);

    const DiskSpaceQuery full = [](const std::string&, uint64_t& f, uint64_t& t) {
        f = 400000;
        t = 1000000000;
        return true;
    };
    EXPECT_EQ(GetDiskFreeBytes("/data", full), 400000u);
    EXPECT_EQ(GetDiskTotalSpace("/data", full), 1000000000u);
}

TEST(SystemUtils, LaunchStartsTheProgramInItsOwnFolder)
{
    CTestSandbox box;
    const std::string script = box.Path("tool.sh");
    ASSERT_TRUE(WriteTextFile(script, "#!/bin/sh\npwd > started.txt\n"));
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    CProcessInformation info;
    ASSERT_TRUE(LaunchProcess(script, true, true, info));
    ASSERT_GT(info.processId, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(info.processId, &status, 0), info.processId);
    EXPECT_EQ(ReadTextFile(box.Path("started.txt")), box.Dir() + "\n");

    CProcessInformation none;
    EXPECT_FALSE(LaunchProcess(box.Path("missing-program"), false, false, none));
    EXPECT_EQ(none.processId, -1);
    EXPECT_FALSE(LaunchProcess("", false, false, none));
}

TEST(SystemUtils, VersionTexts)
{
    EXPECT_EQ(GetVersionInfoString(7), GetVersionInfoString(2));
    EXPECT_NE(GetVersionInfoString(7), "Error");
    EXPECT_EQ(GetVersionInfoString(6), "Sorvane");
    EXPECT_EQ(GetVersionInfoString(8), "Error");
    EXPECT_EQ(GetVersionInfoString(-1), "Error");
}

TEST(SystemUtils, SortsWithoutRegardToCaseAndKeepsEqualOrder)
{
    std::vector<std::string> names = {"methane", "Ammonia", "CO2", "ammonia", "co", "Benzene", "AMMONIA"};
    SortStringArray(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Ammonia", "ammonia", "AMMONIA", "Benzene", "co", "CO2", "methane"}));
    EXPECT_TRUE(CompareNoCaseLess("abc", "ABD"));
    EXPECT_FALSE(CompareNoCaseLess("ABC", "abc"));
    EXPECT_TRUE(CompareNoCaseLess("", "a"));
}
