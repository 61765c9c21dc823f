// The further algorithms in the main window (see analysis_commands.h).
#include "app/shell/analysis_commands.h"

#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/station/station.h"

#include "analysis/library-search/ui/spectral_library_search_dialogs.h"
#include "analysis/pnn/ui/pnn_dlg.h"
#include "app/shell/command_ids.h"
#include "app/windows/document_windows.h"
#include "plotting/frame/kav_view.h"
#include "platform/status_reporting.h"

#include <QAction>
#include <QMenu>

CAnalysisCommands::CAnalysisCommands(CMainFrame& frame, CStation& station) : m_frame(frame), m_station(&station) {}

CAnalysisCommands::~CAnalysisCommands()
{
    if (m_SpectralLibrarySearchOptions) m_frame.UiServices().ViewServices().librarySearchMagnitude = nullptr;
}

void CAnalysisCommands::CreateAnalysisCommands()
{
    m_SpectralLibrarySearchOptions = std::make_unique<CSpectralLibrarySearchOptions>();
    // The library search views read the magnitude through their services.
    m_frame.UiServices().ViewServices().librarySearchMagnitude = [this] { return GetDetectionMagnitude(); };

    if (QAction* train = m_frame.FindAction(ID_TOOLS_CREATE_PNN)) {
        train->setEnabled(true);
        connect(train, &QAction::triggered, this, [this] {
            CPNNDlg dialog(&m_frame, m_frame.UiServices().MemoryPool());
            dialog.exec();
            emit m_frame.CommandExecuted(ID_TOOLS_CREATE_PNN);
        });
    }
    if (QAction* options = m_frame.FindAction(ID_OPTIONS_LIBRARY_SEARCH)) {
        options->setStatusTip(tr("Edit options appying to spectral library search views"));
        connect(options, &QAction::triggered, this, [this] {
            // Not while a document runs (a macro may ask while the menu item is disabled, or a
            // run may have started since the menu opened): the status line says why.
            if (AnyDocumentRuns()) {
                ShowStatusMessage("Spectral Library Search options: not while a document runs: click Stop first.", false);
                return;
            }
            if (m_SpectralLibrarySearchOptions->Edit()) {
                if (CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows())
                    windows->UpdateAllDocumentViews();
                else
                    CKavView::UpdateAllDocumentViews();
            }
            emit m_frame.CommandExecuted(ID_OPTIONS_LIBRARY_SEARCH);
        });
        for (QObject* owner : options->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                connect(menu, &QMenu::aboutToShow, this, [this] { UpdateAnalysisCommands(); });
    }
    UpdateAnalysisCommands();
}

void CAnalysisCommands::UpdateAnalysisCommands()
{
    // A document that runs counts between its steps too: its next step would read the options.
    if (QAction* options = m_frame.FindAction(ID_OPTIONS_LIBRARY_SEARCH)) options->setEnabled(!AnyDocumentRuns());
}

bool CAnalysisCommands::AnyDocumentRuns() const
{
    return m_station->IsAnyDocumentRunning() || !m_station->AreAllDocumentsIdle();
}

double CAnalysisCommands::GetDetectionMagnitude() const
{
    return m_SpectralLibrarySearchOptions ? m_SpectralLibrarySearchOptions->GetCurrentMagnitude()
                                          : CSpectralLibrarySearchOptions::kDefaultMagnitude;
}
