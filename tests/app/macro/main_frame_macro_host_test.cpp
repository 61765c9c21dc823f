// The macro runner on the program's main frame: the Tools menu's "&Macro..." and the hidden
// "Complete" run it, a command-line macro waits through the frame's scheduled command and goes
// on, and the procedures the frame cannot carry out yet say so and end the macro.

#include "app/shell/command_ids.h"
#include "app/shell/main_frame.h"
#include "app/shell/main_frame_macro_host.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

struct CFrameWithMacros {
    CTestSandbox box;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    std::unique_ptr<CMainFrame> frame;
    CStationMacroInterpreter* macros = nullptr;
    int64_t now = 1'700'000'000;

    CFrameWithMacros()
    {
        macros = dynamic_cast<CStationMacroInterpreter*>(seams.macroInterpreter.get());
        frame = std::make_unique<CMainFrame>(seams, stations);
        EXPECT_TRUE(frame->Create());
        frame->SetClock([this] { return now; });
        if (macros)
            macros->Attach(*frame, nullptr);
    }
    ~CFrameWithMacros()
    {
        if (macros && macros->GetProcedures())
            macros->GetProcedures()->GetInterpreter().Close();
    }
};

} // namespace

TEST(MainFrameMacros, TheToolsMenuRunsMacrosAndTheFrameResumesThem)
{
    CFrameWithMacros f;
    ASSERT_NE(f.macros, nullptr) << "the station's interpreter is the default seam";
    QAction* run = f.frame->FindAction(ID_RUN_MACRO);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text().toStdString(), "&Macro...");
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(f.frame->ExecuteCommand(ID_RUN_COMPLETE)) << "Complete is a command of the frame";
    EXPECT_TRUE(f.frame->ExecuteCommand(1029));

    const std::string source = f.box.Path("run.dat");
    ASSERT_TRUE(WriteTextFile(source, "not empty"));
    const std::string macro = f.box.Path("start.mac");
    ASSERT_TRUE(WriteTextFile(macro, "Delay(0, 0, 0);\nNewProcessDataFromFile(\"" + source +
                                         "\", DataToSave(DataToSave_Results, \"" + f.box.Path("run.rlt") +
                                         "\"), FramesToSave_All);\n"));
    ASSERT_TRUE(f.macros->RunMacroFile(macro));
    CKavMacroProcedures& procedures = *f.macros->GetProcedures();
    EXPECT_TRUE(procedures.IsMacroUnderWay()) << "waiting for Complete";
    EXPECT_TRUE(f.box.recorder.BoxTexts().empty());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(procedures.IsMacroUnderWay());
    ASSERT_FALSE(f.box.recorder.BoxTexts().empty());
    EXPECT_NE(f.box.recorder.BoxTexts().back().find("cannot make new documents yet"), std::string::npos)
        << f.box.recorder.BoxTexts().back();
}

TEST(MainFrameMacros, AUserStopRecordedByTheFrameCancelsAWaitingMacro)
{
    CFrameWithMacros f;
    ASSERT_NE(f.macros, nullptr);
    const std::string macro = f.box.Path("wait.mac");
    ASSERT_TRUE(WriteTextFile(macro, "Wait();\nRunAlignment();\n"));
    f.macros->RunMacroFile(macro);
    CKavMacroProcedures& procedures = *f.macros->GetProcedures();
    ASSERT_TRUE(procedures.IsMacroUnderWay());
    f.frame->SetLastUserStopTime(f.now);
    EXPECT_EQ(procedures.GetLastUserStopTime(), f.now);
    f.frame->PostCommand(ID_RUN_COMPLETE);
    QApplication::processEvents();
    EXPECT_TRUE(procedures.IsMacroUnderWay()) << "cancelled: Complete does nothing";
}
