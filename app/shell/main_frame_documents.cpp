// The main frame's side of the documents: File New and Open, the recent data-file list, the
// data document's menus (Control, Setup, Analysis and its File and Window commands) routed to
// the active document, the display and arrangement commands, the tools and test runs, the time
// zone of displayed times, and the documents' requests for windows and titles.

#include "app/shell/main_frame.h"
#include "app/station/station.h"

#include "app/shell/disabled_item_reasons.h"

#include "app/document/document_manager.h"
#include "app/shell/command_ids.h"
#include "app/shell/service_seams.h"
#include "app/shell/help_opener.h"
#include "app/time-zone/time_zone_to_use_dialog.h"
#include "app/windows/display_commands.h"
#include "app/windows/document_windows.h"
#include "app/windows/file_new_prompts.h"
#include "app/windows/test_runs.h"
#include "app/windows/tool_commands.h"
#include "app/windows/window_arrangement.h"
#include "core/time/selected_time_zone.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/progress_tool_bar.h"
#include "platform/status_reporting.h"
#include "reports/ui/convert_results_dialog.h"
#include "reports/ui/statistics_dialog.h"
#include "setup/spectrum-tools/ui/create_interferogram_file_dialog.h"
#include "setup/spectrum-tools/ui/create_spectrum_file_dialog.h"
#include "setup/spectrum-tools/ui/ida_conversion_dialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

namespace {

// Qt splits the list at each ";;" and takes the patterns from the brackets, so a new file type
// needs both. The first entry is the one the dialog starts with.
const char* const kOpenFilter = "Result (*.rlt);;Collection (*.dat);;Spectrum (*.spc);;Background (*.bgd);;"
                                "Chemical Setup (*.spi);;Remote Access (*.rad);;All files (*)";

// One row of the menu tables below. In the text, & marks the access key and a tab separates the
// label from the shortcut text.
struct CMenuItem {
    unsigned id;
    const char* text;
};

} // namespace

// The MDI area and the document service must exist before this runs. If the service is not a
// CDocumentManager, m_documentWindows stays null, and the handlers below test for that.
void CMainFrame::CreateDocumentWindows()
{
    if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
        m_documentWindows = std::make_unique<CDocumentWindows>(*manager, m_wndMdiClient);
    // Another active window can mean another active document, and the document commands depend on
    // it.
    connect(m_wndMdiClient, &QMdiArea::subWindowActivated, this, [this] { UpdateDocumentCommands(); });
    InstallSaveFilePromptDialogs(this);
    WatchComputerTimeZone(QStringLiteral("/etc/localtime"));
}

// --- File New and the recent files ---------------------------------------------------------------

void CMainFrame::OnFileNew()
{
    if (!m_documentWindows)
        return;
    CFileNewDialogPrompts dialogs(this);
    // Prompts set in m_fileNewPrompts take the place of the dialogs. The cast gives both branches
    // of the choice the same interface type.
    RunFileNew(*m_documentWindows, m_fileNewPrompts ? *m_fileNewPrompts : static_cast<IFileNewPrompts&>(dialogs));
    UpdateDocumentCommands();
}

// All the slots are made once, up front, and later only shown, hidden and given new text. A slot
// stands for a position in the list and not for a path; the path is looked up when the item is
// chosen.
void CMainFrame::CreateRecentFileMenu(QMenu* file)
{
    m_fileMenu = file;
    // The placeholder shows, disabled, while the list is empty.
    AddCommand(file, tr("Recent File"), ID_FILE_MRU_FILE1, tr("Open this document"));
    for (int i = 0; i < CRecentFileList::kSize; ++i) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        action->setStatusTip(tr("Open this document"));
        connect(action, &QAction::triggered, this, [this, i] {
            OnOpenRecentFile(i);
            // Slot i reports the first recent-file id plus i, so the third slot reports
            // ID_FILE_MRU_FILE1 + 2, while its object name counts from one and is RecentFile3.
            emit CommandExecuted(ID_FILE_MRU_FILE1 + i);
        });
        file->addAction(action);
        m_recentFileActions.push_back(action);
    }
    // Filling the slots as the menu opens picks up files that were added to the list by other
    // routes.
    connect(file, &QMenu::aboutToShow, this, [this] { UpdateRecentFileMenu(); });
}

// With three entries, slots 0 to 2 show their text and the rest are hidden along with the
// placeholder. Without document windows the count is 0, so the null list is not read.
void CMainFrame::UpdateRecentFileMenu()
{
    const CRecentFileList* list = m_documentWindows ? &m_documentWindows->GetRecentFileList() : nullptr;
    const int count = list ? static_cast<int>(list->GetEntries().size()) : 0;
    // The count() test comes first because operator[] would add a null entry for a missing id.
    if (QAction* placeholder = m_actions.count(ID_FILE_MRU_FILE1) ? m_actions[ID_FILE_MRU_FILE1] : nullptr)
        placeholder->setVisible(count == 0);
    for (int i = 0; i < static_cast<int>(m_recentFileActions.size()); ++i) {
        QAction* action = m_recentFileActions[i];
        action->setVisible(i < count);
        if (i < count)
            action->setText(QString::fromStdString(list->GetMenuText(i)));
    }
}

void CMainFrame::OnOpenRecentFile(int index)
{
    if (!m_documentWindows)
        return;
    const std::vector<std::string>& entries = m_documentWindows->GetRecentFileList().GetEntries();
    // The list may have become shorter since the menu was filled, so the index is checked against
    // the entries as they are now.
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    // A copy is taken because entries refers to the live list, which opening a file may reorder.
    const std::string path = entries[index];
    m_documentWindows->OpenDocumentFile(path);
    UpdateRecentFileMenu();
    UpdateDocumentCommands();
}

// --- tools and test runs -------------------------------------------------------------------------

void CMainFrame::CreateToolCommands(QMenu* tools)
{
    AddCommand(tools, tr("Create &Spectrum File..."), ID_TOOLS_CREATE_SPECTRUM, tr("Create a spectrum file"),
               [this] { RunToolCommand([this] { CLibDlg(this).exec(); }); });
    AddCommand(tools, tr("Create &Interferogram File..."), ID_TOOLS_CREATE_INTERFEROGRAM,
               tr("Create an interferogram file"), [this] {
                   RunToolCommand([this] { CCreateInterferogramFileDialog(this).exec(); },
                                  kInterferogramToolMemoryErrorLine);
               });
    // Its dialog comes with the neural network subsystem.
    AddCommand(tools, tr("Create PNN &Weight File..."), ID_TOOLS_CREATE_PNN, tr("Create a neural network weight file"));
    AddCommand(tools, tr("Results -> Delimited &ASCII Text..."), ID_TOOLS_RESULTS_TO_ASCII,
               tr("Convert results files to delimited text"),
               [this] { RunToolCommand([this] { RunConvertResultsDialog(this); }, kResultsConversionMemoryErrorLine); });
    AddCommand(tools, tr("Sorvane (*.dat) -> &Grams (*.spc)..."), ID_TOOLS_IDA_TO_SPC, tr("Convert data files to SPC files"),
               [this] { CIdaConversion(this).exec(); });
    AddCommand(tools, tr("&Daily, Weekly, Monthly Averages..."), ID_TOOLS_AVERAGES, tr("Compute concentration averages"),
               [this] { RunToolCommand([this] { RunStatisticsDialog(this); }); });
    tools->addSeparator();
    AddCommand(tools, tr("&NEA Noise Test"), ID_TOOLS_NEA_NOISE_TEST, tr("Run the NEA noise test"),
               [this] { OnTestRun(ETestRun::NeaNoise); });
    AddCommand(tools, tr("&Alignment"), ID_TOOLS_ALIGNMENT, tr("Run the alignment aid"),
               [this] { OnTestRun(ETestRun::Alignment); });
    AddCommand(tools, tr("&Find FTIR Peak Amplitude Position..."), ID_TOOLS_FIND_FTIR_PEAK,
               tr("Find the positioner position of the FTIR peak amplitude"),
               [this] { OnTestRun(ETestRun::PeakAmplitudeSearch); });
    // Whether a test run can start depends on state that may change without any window being
    // activated, such as the installed peak search set-up, so it is asked again as the menu opens.
    connect(tools, &QMenu::aboutToShow, this, [this] { UpdateDocumentCommands(); });
}

void CMainFrame::OnTestRun(ETestRun run)
{
    if (!m_documentWindows)
        return;
    // The peak search cannot start without its set-up, which CreateDiagnostics installs and
    // DestroyDiagnostics takes away. The other runs have no such condition.
    if (run == ETestRun::PeakAmplitudeSearch && !PeakAmplitudeSearchSetup())
        return;
    RunTestRun(*m_documentWindows, run, m_station->GetCurrentTime());
    UpdateDocumentCommands();
}

// --- time zone -----------------------------------------------------------------------------------

void CMainFrame::OnOptionsTimeZone()
{
    CTimeZoneToUseDialogEditor dialog(this, [](int topic) { OpenHelpTopic(topic); });
    ITimeZoneChoiceEditor& editor = m_timeZoneEditor ? *m_timeZoneEditor : dialog;
    // The edit stands first in the condition so that the zone can be chosen even without document
    // windows; views are redrawn only if the edit reports true.
    if (m_SelectedTimeZone->EditSelection(editor) && m_documentWindows)
        m_documentWindows->UpdateAllDocumentViews();
}

void CMainFrame::OnComputerTimeZoneChanged()
{
    // OnTimeChange decides whether the computer's new zone matters to the selection; if it returns
    // false, the views are left as they are.
    if (m_SelectedTimeZone->OnTimeChange() && m_documentWindows)
        m_documentWindows->UpdateAllDocumentViews();
}

namespace {
// What tells that the zone file changed: its link target, time and size.
QString ZoneFileSignature(const QString& path)
{
    // A link moved from one zone to another changes the first part even if time and size agree. A
    // plain file has an empty first part, and a missing file gives "||0", so removal and return
    // both count as changes.
    const QFileInfo info(path);
    return info.symLinkTarget() + '|' + info.lastModified().toString(Qt::ISODateWithMs) + '|' +
           QString::number(info.size());
}
} // namespace

// May be called again with another path: deleting the old watcher also ends its connections, so a
// single watch is active.
void CMainFrame::WatchComputerTimeZone(const QString& path)
{
    delete m_timeZoneWatch;
    m_timeZoneWatch = new QFileSystemWatcher(this);
    // The file is often replaced (a new link) rather than written: its folder is watched too.
    const QString folder = QFileInfo(path).absolutePath();
    m_timeZoneWatch->addPath(folder);
    // A missing file cannot be watched. The folder's signal tells when it appears, and the check
    // below adds it then.
    if (QFileInfo::exists(path))
        m_timeZoneWatch->addPath(path);
    // The check is copied into two connections, so the last signature is shared between the
    // copies. With one each, a single replacement seen by both signals would be handled twice.
    auto signature = std::make_shared<QString>(ZoneFileSignature(path));
    const auto check = [this, path, signature] {
        const QString now = ZoneFileSignature(path);
        // QFileSystemWatcher drops a file that is removed or replaced. It is added again here,
        // before the comparison can return, or later writes to the new file would go unnoticed.
        if (QFileInfo::exists(path) && !m_timeZoneWatch->files().contains(path))
            m_timeZoneWatch->addPath(path);
        // The folder's signal also comes for other files in it; those leave the signature as it
        // was and end here.
        if (now == *signature)
            return;
        *signature = now;
        OnComputerTimeZoneChanged();
    };
    connect(m_timeZoneWatch, &QFileSystemWatcher::fileChanged, this, check);
    connect(m_timeZoneWatch, &QFileSystemWatcher::directoryChanged, this, check);
}

// Null means either that there are no document windows or that no document is active; callers need
// not tell the two apart.
CKavDoc* CMainFrame::GetActiveDocument() const
{
    return m_documentWindows ? m_documentWindows->GetActiveDocument() : nullptr;
}

// Binds a command to whichever document is active when it is triggered, not to the one active now.
// The status tip is the label without shortcut text and access key: "&Save\tCtrl+S" gives "Save".
// The document is asked again whether the command is enabled, as the state shown may be out of
// date, and it is not used after OnCommand, which may have closed it.
void CMainFrame::AddDocumentCommand(QMenu* menu, unsigned id, const QString& text)
{
    QAction* action = AddCommand(menu, text, id, text.section('\t', 0, 0).remove('&'), [this, id] {
        if (CKavDoc* document = GetActiveDocument())
            if (document->IsCommandEnabled(static_cast<int>(id)))
                document->OnCommand(static_cast<int>(id));
        UpdateDocumentCommands();
    });
    // UpdateDocumentCommands goes through this list, so a command missing from it would not follow
    // the document's state.
    m_documentCommands.push_back(id);
    (void)action;
}

// The plain File items must already exist, because New and Open are found by id and connected here
// rather than created.
void CMainFrame::CreateDocumentMenus(QMenuBar* bar, QMenu* file)
{
    if (QAction* newFile = FindAction(ID_FILE_NEW))
        connect(newFile, &QAction::triggered, this, [this] {
            OnFileNew();
            emit CommandExecuted(ID_FILE_NEW);
        });
    if (QAction* open = FindAction(ID_FILE_OPEN)) {
        open->setEnabled(true);
        connect(open, &QAction::triggered, this, [this] {
            OnFileOpen();
            emit CommandExecuted(ID_FILE_OPEN);
        });
    }
    // File: the document's own commands, shown while a data document is active.
    const CMenuItem fileItems[] = {{ID_DOC_FILE_CLOSE, "&Close"}, {ID_DOC_FILE_SAVE, "&Save\tCtrl+S"},
                                   {ID_DOC_FILE_SAVE_AS, "Save &As..."}, {ID_FILE_EXPORT_DATA, "Export &Data ..."}};
    // The items go in before the File menu's third action and so keep the order of the table. If
    // there are fewer than three actions, value(2) is null and insertAction appends.
    QAction* before = file->actions().value(2);
    for (const CMenuItem& item : fileItems) {
        // This drops the map entry but not the old action, which is still in the menu; the loop
        // further down therefore has to look for the old Save there.
        if (m_actions.count(item.id))
            m_actions.erase(item.id); // the plain shell item gives way to the document's
        // No menu is passed, because insertAction below puts the item at its place.
        AddDocumentCommand(nullptr, item.id, tr(item.text));
        file->insertAction(before, m_actions[item.id]);
        // Save is left out of this list, so it stays visible but grey without a document, while
        // the other three disappear.
        if (item.id != ID_DOC_FILE_SAVE)
            m_documentOnlyActions.push_back(m_actions[item.id]);
    }
    // The old Save item (no handler) stays out of the menu.
    for (QAction* action : file->actions())
        if (action->data().toUInt() == ID_DOC_FILE_SAVE && action != m_actions[ID_DOC_FILE_SAVE])
            file->removeAction(action);

    QMenu* control = bar->addMenu(tr("&Control"));
    const CMenuItem controlItems[] = {{ID_DOC_RUN_START, "&Start"},         {ID_DOC_RUN_STOP, "St&op"},
                                      {ID_DOC_RUN_STEP, "St&ep\t-->"},      {ID_DOC_RUN_BACKSTEP, "&Backstep\t<--"},
                                      {ID_DOC_RUN_FAST_FORWARD, "&FastForward>>"}, {ID_DOC_RUN_REWIND, "<<&Rewind"},
                                      {ID_DOC_RUN_END, "E&nd"}};
    for (const CMenuItem& item : controlItems)
        AddDocumentCommand(control, item.id, tr(item.text));
    // Replaces the tip "End" that AddDocumentCommand took from the label, so it has to follow the
    // loop.
    m_actions[ID_DOC_RUN_END]->setStatusTip(tr("Transition to playback mode"));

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
    // A grey setup item says what it needs on the status line.
    (new CDisabledItemReasons(this, SetupCommandDisabledReason))->Watch(setup);
    QMenu* analysis = bar->addMenu(tr("&Analysis"));
    AddDocumentCommand(analysis, ID_CALCULATE_AVERAGES, tr("&Concentration Averages..."));
    // This assignment replaces the whole list, while AddDisplayCommands appends to it. This method
    // must therefore run first, or the Display menu would no longer be hidden and shown with the
    // document.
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
                       // No document is named here, unlike in the document host's calls, so
                       // CDocumentWindows settles which one the window is for.
                       if (m_documentWindows)
                           m_documentWindows->OpenWindow(id);
                   });
    AddDocumentCommand(window, ID_MOVE_TO_FRAME, tr("&Frame..."));
    m_documentMenus.push_back(displays);
    connect(window, &QMenu::aboutToShow, this, [this] { UpdateDocumentCommands(); });
    // The arrange actions must already be in m_actions, as they are only connected here. The casts
    // give the list one element type.
    for (unsigned id : {unsigned(ID_WINDOW_ARRANGE_DOCUMENT), unsigned(ID_WINDOW_ORIGINAL_DOCUMENT), unsigned(ID_WINDOW_ARRANGE_ALL)}) {
        QAction* action = m_actions[id];
        connect(action, &QAction::triggered, this, [this, id] { OnArrangeCommand(id); });
    }
}

// The null document leaves the choice of document to CDocumentWindows. Any id other than the first
// two arranges the windows of all documents.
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

// Brings the enabled state and visibility of the commands in line with the active document. It is
// cheap to repeat and keeps nothing between calls, so handlers call it after anything that may
// have changed the document or its state.
void CMainFrame::UpdateDocumentCommands()
{
    CKavDoc* document = GetActiveDocument();
    for (unsigned id : m_documentCommands)
        if (QAction* action = FindAction(id))
            action->setEnabled(document && document->IsCommandEnabled(static_cast<int>(id)));
    // The document may be null here; IsDisplayCommandEnabled is given it as it is and decides.
    for (const CDisplayCommand& command : DisplayCommandTable())
        if (QAction* action = FindAction(command.id))
            action->setEnabled(m_documentWindows && m_documentWindows->IsDisplayCommandEnabled(command.id, document));
    for (unsigned id : {unsigned(ID_WINDOW_ARRANGE_DOCUMENT), unsigned(ID_WINDOW_ORIGINAL_DOCUMENT)})
        if (QAction* action = FindAction(id))
            action->setEnabled(document != nullptr);
    // This depends on open documents and not on an active one: with two open and none active it is
    // enabled, while the two commands above are grey.
    if (QAction* action = FindAction(ID_WINDOW_ARRANGE_ALL))
        action->setEnabled(m_documentWindows && m_documentWindows->GetDocumentManager().CountOpenDocuments() > 0);
    if (QAction* action = FindAction(ID_TOOLS_FIND_FTIR_PEAK))
        action->setEnabled(m_documentWindows && PeakAmplitudeSearchSetup() != nullptr);
    for (QAction* action : {FindAction(ID_TOOLS_NEA_NOISE_TEST), FindAction(ID_TOOLS_ALIGNMENT), FindAction(ID_FILE_NEW)})
        if (action)
            action->setEnabled(m_documentWindows != nullptr);
    // The menu's action is hidden, not the menu: setVisible on the QMenu itself would act on the
    // popup instead of the entry in the bar.
    for (QMenu* menu : m_documentMenus)
        menu->menuAction()->setVisible(document != nullptr);
    for (QAction* action : m_documentOnlyActions)
        action->setVisible(document != nullptr);
    UpdateViewCommands();
}

void CMainFrame::OnFileOpen()
{
    ShowStatusMessage("Open File", true);
    QStringList files;
    // A chooser set in m_openFileChooser takes the place of the file dialog and supplies the paths
    // directly.
    if (m_openFileChooser)
        files = m_openFileChooser();
    else
        files = QFileDialog::getOpenFileNames(this, tr("Open"), QString(), tr(kOpenFilter));
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    // After a cancel the list is empty and is passed on as such; the menu and command updates
    // below run in that case too.
    if (m_documentWindows)
        m_documentWindows->OpenDocumentFiles(paths);
    UpdateRecentFileMenu();
    UpdateDocumentCommands();
}
