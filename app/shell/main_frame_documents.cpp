// The main frame's side of the data documents: File Open, the data document's menus (Control,
// Setup, Analysis and its File and Window commands) routed to the active document, the display
// and arrangement commands, and the documents' requests for windows and titles.

#include "app/shell/main_frame.h"

#include "app/document/document_manager.h"
#include "app/shell/command_ids.h"
#include "app/shell/service_seams.h"
#include "app/windows/display_commands.h"
#include "app/windows/document_windows.h"
#include "app/windows/window_arrangement.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "platform/status_reporting.h"

#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

namespace {

const char* const kOpenFilter = "Result (*.rlt);;Collection (*.dat);;Spectrum (*.spc);;Background (*.bgd);;"
                                "Chemical Setup (*.spi);;Remote Access (*.rad);;All files (*)";

struct CMenuItem {
    unsigned id;
    const char* text;
};

} // namespace

void CMainFrame::CreateDocumentWindows()
{
    if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
        m_documentWindows = std::make_unique<CDocumentWindows>(*manager, m_wndMdiClient);
    connect(m_wndMdiClient, &QMdiArea::subWindowActivated, this, [this] { UpdateDocumentCommands(); });
}

CKavDoc* CMainFrame::GetActiveDocument() const
{
    return m_documentWindows ? m_documentWindows->GetActiveDocument() : nullptr;
}

void CMainFrame::AddDocumentCommand(QMenu* menu, unsigned id, const QString& text)
{
    QAction* action = AddCommand(menu, text, id, text.section('\t', 0, 0).remove('&'), [this, id] {
        if (CKavDoc* document = GetActiveDocument())
            if (document->IsCommandEnabled(static_cast<int>(id)))
                document->OnCommand(static_cast<int>(id));
        UpdateDocumentCommands();
    });
    m_documentCommands.push_back(id);
    (void)action;
}

void CMainFrame::CreateDocumentMenus(QMenuBar* bar, QMenu* file)
{
    if (QAction* open = FindAction(ID_FILE_OPEN)) {
        open->setEnabled(true);
        connect(open, &QAction::triggered, this, [this] {
            OnFileOpen();
            emit CommandExecuted(ID_FILE_OPEN);
        });
    }
    // File: the document's own commands, shown while a data document is active.
    const CMenuItem fileItems[] = {{ID_FILE_CLOSE, "&Close"}, {ID_FILE_SAVE, "&Save\tCtrl+S"},
                                   {ID_DOC_FILE_SAVE_AS, "Save &As..."}, {ID_FILE_EXPORT_DATA, "Export &Data ..."}};
    QAction* before = file->actions().value(2);
    for (const CMenuItem& item : fileItems) {
        if (m_actions.count(item.id))
            m_actions.erase(item.id); // the plain shell item gives way to the document's
        AddDocumentCommand(nullptr, item.id, tr(item.text));
        file->insertAction(before, m_actions[item.id]);
        if (item.id != ID_FILE_SAVE)
            m_documentOnlyActions.push_back(m_actions[item.id]);
    }
    // The old Save item (no handler) stays out of the menu.
    for (QAction* action : file->actions())
        if (action->data().toUInt() == ID_FILE_SAVE && action != m_actions[ID_FILE_SAVE])
            file->removeAction(action);

    QMenu* control = bar->addMenu(tr("&Control"));
    const CMenuItem controlItems[] = {{ID_RUN_START, "&Start"},         {ID_RUN_STOP, "St&op"},
                                      {ID_RUN_STEP, "St&ep\t-->"},      {ID_RUN_BACKSTEP, "&Backstep\t<--"},
                                      {ID_RUN_FAST_FORWARD, "&FastForward>>"}, {ID_RUN_REWIND, "<<&Rewind"},
                                      {ID_RUN_END, "E&nd"}};
    for (const CMenuItem& item : controlItems)
        AddDocumentCommand(control, item.id, tr(item.text));
    m_actions[ID_RUN_END]->setStatusTip(tr("Transition to playback mode"));

    QMenu* setup = bar->addMenu(tr("&Setup"));
    const CMenuItem setupItems[] = {{ID_SETUP_FTIR, "&FTIR..."},
                                    {ID_SETUP_SITE, "S&ITE..."},
                                    {ID_SETUP_ANALYSIS, "Analysis..."},
                                    {ID_SETUP_GAS_CALIBRATION, "Gas Calibration..."},
                                    {ID_SETUP_AVERAGING, "&Concentration Averaging..."},
                                    {ID_SETUP_PROCESSING_SOURCE, "P&rocessing Source Parameters..."},
                                    {ID_START_LN2_FILL, "Start &Liquid Nitrogen Fill..."}};
    for (const CMenuItem& item : setupItems)
        AddDocumentCommand(setup, item.id, tr(item.text));
    QMenu* analysis = bar->addMenu(tr("&Analysis"));
    AddDocumentCommand(analysis, ID_CALCULATE_AVERAGES, tr("&Concentration Averages..."));
    m_documentMenus = {control, setup, analysis};
    for (QMenu* menu : m_documentMenus)
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateDocumentCommands(); });
}

void CMainFrame::AddDisplayCommands(QMenu* window)
{
    QMenu* displays = window->addMenu(tr("&Display"));
    for (const CDisplayCommand& command : DisplayCommandTable())
        AddCommand(displays, QString::fromLatin1(command.windowName), command.id, QString::fromLatin1(command.windowName),
                   [this, id = command.id] {
                       if (m_documentWindows)
                           m_documentWindows->OpenWindow(id);
                   });
    AddDocumentCommand(window, ID_MOVE_TO_FRAME, tr("&Frame..."));
    m_documentMenus.push_back(displays);
    connect(window, &QMenu::aboutToShow, this, [this] { UpdateDocumentCommands(); });
    for (unsigned id : {ID_WINDOW_ARRANGE_DOCUMENT, ID_WINDOW_ORIGINAL_DOCUMENT, ID_WINDOW_ARRANGE_ALL_DOCUMENTS}) {
        QAction* action = m_actions[id];
        connect(action, &QAction::triggered, this, [this, id] { OnArrangeCommand(id); });
    }
}

void CMainFrame::OnArrangeCommand(unsigned id)
{
    if (!m_documentWindows)
        return;
    const QRect client = GetMdiClientRect();
    if (id == ID_WINDOW_ARRANGE_DOCUMENT)
        m_documentWindows->ArrangeDocumentWindows(nullptr, client);
    else if (id == ID_WINDOW_ORIGINAL_DOCUMENT)
        m_documentWindows->ArrangeOriginalDocumentWindows(nullptr, client);
    else
        m_documentWindows->ArrangeAllDocumentWindows(client);
}

void CMainFrame::UpdateDocumentCommands()
{
    CKavDoc* document = GetActiveDocument();
    for (unsigned id : m_documentCommands)
        if (QAction* action = FindAction(id))
            action->setEnabled(document && document->IsCommandEnabled(static_cast<int>(id)));
    for (const CDisplayCommand& command : DisplayCommandTable())
        if (QAction* action = FindAction(command.id))
            action->setEnabled(m_documentWindows && m_documentWindows->IsDisplayCommandEnabled(command.id, document));
    for (unsigned id : {ID_WINDOW_ARRANGE_DOCUMENT, ID_WINDOW_ORIGINAL_DOCUMENT})
        if (QAction* action = FindAction(id))
            action->setEnabled(document != nullptr);
    if (QAction* action = FindAction(ID_WINDOW_ARRANGE_ALL_DOCUMENTS))
        action->setEnabled(m_documentWindows && m_documentWindows->GetDocumentManager().CountOpenDocuments() > 0);
    for (QMenu* menu : m_documentMenus)
        menu->menuAction()->setVisible(document != nullptr);
    for (QAction* action : m_documentOnlyActions)
        action->setVisible(document != nullptr);
}

void CMainFrame::OnFileOpen()
{
    ShowStatusMessage("Open File", true);
    QStringList files;
    if (m_openFileChooser)
        files = m_openFileChooser();
    else
        files = QFileDialog::getOpenFileNames(this, tr("Open"), QString(), tr(kOpenFilter));
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    if (m_documentWindows)
        m_documentWindows->OpenDocumentFiles(paths);
    UpdateDocumentCommands();
}

// --- what the documents ask ----------------------------------------------------------------------

void CMainFrame::SendCommand(IDataViewDocument& document, unsigned id)
{
    if (!m_documentWindows)
        return;
    if (id == ID_WINDOW_ARRANGE_ALL_DOCUMENTS)
        m_documentWindows->ArrangeAllDocumentWindows(GetMdiClientRect());
    else if (id == ID_WINDOW_ARRANGE_DOCUMENT)
        m_documentWindows->ArrangeDocumentWindows(&document, GetMdiClientRect());
    else
        m_documentWindows->OpenWindow(id, &document);
}

void CMainFrame::ShowDocumentWindow(IDataViewDocument& document, unsigned commandId)
{
    if (m_documentWindows)
        m_documentWindows->OpenWindow(commandId, &document);
}

void CMainFrame::CloseDocumentWindows(IDataViewDocument& document, const std::string& windowName)
{
    if (m_documentWindows)
        m_documentWindows->CloseWindow(QString::fromStdString(windowName), &document);
}

void CMainFrame::RunIdlePass()
{
    UpdateDocumentCommands();
    repaint();
}

void CMainFrame::UpdateViewFrameTitles(IDataViewDocument& document)
{
    if (!m_documentWindows)
        return;
    std::vector<QString> names;
    for (CKavFrame* frame : m_documentWindows->GetFrames(&document))
        if (std::find(names.begin(), names.end(), frame->GetViewName()) == names.end())
            names.push_back(frame->GetViewName());
    for (const QString& name : names)
        m_documentWindows->RetitleViewFrames(name, &document);
}

std::string CMainFrame::FormatViewTitle(const std::string& fileName, const std::string& locationName) const
{
    return ::FormatViewTitle(fileName, locationName, m_bIncludeDocumentFileNameInViewTitles,
                             m_bIncludeRetroLocationNameInViewTitles);
}
