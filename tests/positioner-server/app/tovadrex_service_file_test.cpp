#include "positioner-server/app/tovadrex_app.h"
#include "tests/support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

// The session bus reads the service file's Exec as a shell would: a program under a folder with
// a blank, a quote or a '$' must come back whole.
TEST(TovadrexServiceFile, ExecNamesTheProgramWhateverItsPathHolds)
{
    CTestSandbox sandbox;
    for (const QString& program : {QString("/usr/bin/tovadrex"), QString("/opt/my station/bin/tovadrex"),
                                  QString("/opt/a \"b\"/$HOME/`x`/c\\d/tovadrex")}) {
        ASSERT_TRUE(CTovadrexApp::WriteServiceFile(program));
        const std::string text = ReadTextFile(CTovadrexApp::ServiceFilePath().toStdString());
        const size_t exec = text.find("Exec=");
        ASSERT_NE(exec, std::string::npos) << text;
        const std::string line = text.substr(exec + 5, text.find('\n', exec) - exec - 5);
        QProcess shell;
        shell.start("/bin/sh", {"-c", QString::fromStdString("printf '%s|' " + line)});
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_EQ(shell.readAllStandardOutput().toStdString(), program.toStdString() + "|-Automation|") << line;
    }
}
