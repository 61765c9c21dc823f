// The main frame's commands and editors of the further algorithms: Options > Spectral Library
// Search (32982) only while no document runs, its magnitude for the documents, the PNN
// training dialog (32855) and the setup editors its services give the algorithms.
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/analysis_commands.h"
#include "app/shell/option_commands.h"
#include "app/shell/view_commands.h"

#include "analysis/library-search/spectral_library_search_parameters.h"
#include "analysis/library-search/ui/spectral_library_search_dialogs.h"
#include "analysis/pnn/neural_network_info.h"
#include "analysis/pnn/ui/neural_network_dlg.h"
#include "analysis/pnn/ui/pnn_dlg.h"
#include "app/shell/command_ids.h"
#include "app/shell/remote_view_collection.h"
#include "app/shell/service_seams.h"
#include "app/windows/view_registry.h"
#include "platform/settings_store.h"
#include "platform/user_questions.h"

#include "tests/support-qt/modal_dialogs.h"
#include "tests/support/test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

namespace {
// Drives a real main frame through its analysis commands, with a document seam whose running state
// the tests switch by hand. AnalysisFrame wires the seam, the stations and the UI services into
// the frame; the tests then execute commands, answer the modal dialogs and check what reaches the
// services and the settings. A modal answer has to be registered before the call that opens the
// dialog, because that call returns only once the dialog is closed. The last test needs no frame
// and makes views from the registry by class name.
class RunningDocuments : public CNoDocuments {
public:
    bool IsAnyDocumentRunning() const override { return running; }
    bool running = false;
};

struct AnalysisFrame {
    CTestSandbox box;
    CServiceSeams seams;
    CRemoteViewCollection stations;
    // Not owned: it points into seams.documents and is valid only as long as the seams keep that
    // object.
    RunningDocuments* documents = nullptr;
    CUiServices ui;
    // Declared last so that it is destroyed first, before the seams, stations and services it was
    // built with.
    std::unique_ptr<CMainFrame> frame;

    AnalysisFrame()
    {
        auto d = std::make_unique<RunningDocuments>();
        // Taken before the move, which hands over ownership but leaves the object at the same
        // address.
        documents = d.get();
        seams.documents = std::move(d);
        frame = std::make_unique<CMainFrame>(seams, stations, ui);
        EXPECT_TRUE(frame->Create());
    }
    // Finds the action by its object name, the word Command followed by the id, and gives null
    // when there is none.
    QAction* Options() const { return frame->findChild<QAction*>(QStringLiteral("Command%1").arg(ID_OPTIONS_LIBRARY_SEARCH)); }
    // The Options menu is about to open.
    void OpenOptionsMenu() const
    {
        // Emits the signal by hand so that the enabled state is refreshed without a popup; owners
        // of the action that are not menus are skipped.
        for (QObject* owner : Options()->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner)) emit menu->aboutToShow();
    }
};
} // namespace

TEST(MainFrameAnalysis, LibrarySearchOptionsOnlyWhileNoDocumentRuns)
{
    AnalysisFrame f;
    ASSERT_NE(f.Options(), nullptr);
    EXPECT_EQ(f.frame->Analysis().GetDetectionMagnitude(), 5.0);
    f.documents->running = true;
    f.OpenOptionsMenu();
    EXPECT_FALSE(f.Options()->isEnabled());
    // The command is refused even when it is executed directly, so the rule does not rest on the
    // grey menu item alone.
    EXPECT_FALSE(f.frame->ExecuteCommand(ID_OPTIONS_LIBRARY_SEARCH));

    f.documents->running = false;
    f.OpenOptionsMenu();
    EXPECT_TRUE(f.Options()->isEnabled());
    WhenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<CSpectralLibrarySearchViewOptionsDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->CurrentEdit()->setText("20");
        dialog->accept();
    });
    EXPECT_TRUE(f.frame->ExecuteCommand(ID_OPTIONS_LIBRARY_SEARCH));
    EXPECT_EQ(f.frame->Analysis().GetDetectionMagnitude(), 20.0);
    // The views read it through their services.
    ASSERT_TRUE(f.ui.ViewServices().librarySearchMagnitude);
    EXPECT_EQ(f.ui.ViewServices().librarySearchMagnitude(), 20.0);
    // The typed 20 is stored as text with six decimals, and the empty fallback would show that
    // nothing was written.
    EXPECT_EQ(GetProfileString(CSpectralLibrarySearchOptions::kSection, CSpectralLibrarySearchOptions::kMagnitudeKey, ""),
              "20.000000");
    // The options leave with the frame.
    f.frame.reset();
    // The services outlive the frame here, so the function must be empty again, or a view could
    // call into a destroyed frame.
    EXPECT_FALSE(f.ui.ViewServices().librarySearchMagnitude);
}

TEST(MainFrameAnalysis, PnnTrainingAndTheSetupEditorsAreGiven)
{
    AnalysisFrame f;
    QString opened;
    WhenModalOpens([&opened](QWidget* modal) {
        opened = modal->metaObject()->className();
        modal->close();
    });
    EXPECT_TRUE(f.frame->ExecuteCommand(ID_TOOLS_CREATE_PNN));
    EXPECT_EQ(opened, "CPNNDlg");

    const CUserEditors& editors = f.frame->UiServices().AlgorithmEditors();
    CNeuralNetworkInfo info;
    WhenModalOpens([&opened](QWidget* modal) {
        opened = modal->metaObject()->className();
        modal->close();
    });
    // The dialog is closed without being accepted, so the edit reports false; the recorded class
    // name proves that the editor did open.
    EXPECT_FALSE(info.Edit(editors.Find<CNeuralNetworkInfo::Editor>()));
    EXPECT_EQ(opened, "CNeuralNetworkDlg");

    CSpectralLibrarySearchAlgorithmParameters library;
    WhenModalOpens([&opened](QWidget* modal) {
        opened = modal->metaObject()->className();
        modal->close();
    });
    // Wraps the frame's editors as the questions the library parameters ask through, so EditGroups
    // reaches its dialog by way of the services.
    CInteractionQuestions asked(&editors);
    EXPECT_FALSE(library.EditGroups(asked, *asked.Between()));
    EXPECT_EQ(opened, "CSpectralLibrarySearchDialog");
}

TEST(MainFrameAnalysis, TheViewsAreMadeByClassName)
{
    // Has to come first, since the registry is then asked for these classes by name.
    RegisterAvailableViews();
    for (const char* name : {"CNeaNoiseView", "CNeaNoiseAbsorbanceView", "CEmissionRateView",
                             "CSpectralLibrarySearchGraphicView", "CSpectralLibrarySearchHistoryView",
                             "CSpectralLibrarySearchTextView"}) {
        std::unique_ptr<CKavView> view = CViewRegistry::Instance().Create(name);
        ASSERT_NE(view, nullptr) << name;
        const QString made = view->metaObject()->className();
        // The history view's window table name stands for the history graphic view.
        EXPECT_EQ(made, QString(name) == "CSpectralLibrarySearchHistoryView" ? "CSpectralLibrarySearchHistoryGraphicView"
                                                                             : QString(name));
    }
}
