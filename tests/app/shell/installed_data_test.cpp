#include "app/shell/help_opener.h"
#include "core/util/app_paths.h"
#include "core/util/data_sources.h"
#include "core/util/installed_data.h"

#include "tests/support/test_support.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {
// An installed tree in the sandbox: <box>/usr/bin and, when asked, <box>/usr/share/sorvane.
struct InstalledTree {
    CTestSandbox box;
    std::string bin = box.Dir() + "/usr/bin/";
    std::string share = box.Dir() + "/usr/share/sorvane/";

    explicit InstalledTree(bool withData)
    {
        std::filesystem::create_directories(bin);
        if (withData) {
            std::filesystem::create_directories(share + "data/data-sources");
            std::filesystem::create_directories(share + "help");
            WriteTextFile(share + "help/index.html", "<html></html>");
        }
        SetProgramFolder(bin);
    }
    ~InstalledTree() { SetProgramFolder(""); }
};
} // namespace

TEST(InstalledData, FoundFromTheProgramFolder)
{
    InstalledTree tree(true);
    EXPECT_EQ(FindInstalledDataFolder(tree.bin), tree.share);
    EXPECT_EQ(FindInstalledDataFolder(tree.box.Dir() + "/usr/bin"), tree.share); // without the '/'
    EXPECT_EQ(FindInstalledDataFolder(tree.box.Dir() + "/elsewhere/bin/"), "");
    EXPECT_EQ(FindInstalledDataFolder(""), "");

    // The help and the data sources of an installed program are its installed ones...
    EXPECT_EQ(GetHelpFilePath(), tree.share + "help/index.html");
    EXPECT_EQ(GetDataSourceFolder(), tree.share + "data/data-sources/");
    // ... unless the user has data sources of their own.
    const std::string own = tree.box.Dir() + "/data/Halvern/Sorvane/data-sources/";
    std::filesystem::create_directories(own);
    EXPECT_EQ(GetDataSourceFolder(), own);
}

TEST(InstalledData, ProgramWithoutInstalledDataKeepsItsOwnFolders)
{
    InstalledTree tree(false);
    EXPECT_EQ(GetHelpFilePath(), tree.bin + "help/index.html");
    EXPECT_EQ(GetDataSourceFolder(), tree.box.Dir() + "/data/Halvern/Sorvane/data-sources/");
    // Help beside the program wins over installed help.
    std::filesystem::create_directories(tree.share + "help");
    std::filesystem::create_directories(tree.bin + "help");
    WriteTextFile(tree.share + "help/index.html", "<html></html>");
    WriteTextFile(tree.bin + "help/index.html", "<html></html>");
    EXPECT_EQ(GetHelpFilePath(), tree.bin + "help/index.html");
}
