// The data documents' commands in the main window: the documents' windows, the data document's
// menus (Control, Setup, Analysis and its File and Window commands) routed to the active
// document, the display and arrangement commands, and the tools and test runs.

#include "app/shell/document_commands.h"

#include "app/shell/file_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/option_commands.h"
#include "app/shell/view_commands.h"
#include "app/station/station.h"

#include "app/chemical-setup/chemical_setup_application_document.h"
#include "app/document/document_manager.h"
#include "app/document/ftir_queue.h"
#include "app/document/kav_doc.h"
#include "app/shell/command_ids.h"
#include "app/shell/device_status_windows.h"
#include "app/shell/station_device_windows.h"
#include "app/shell/service_seams.h"
#include "app/windows/display_commands.h"
#include "app/windows/document_windows.h"
#include "app/windows/test_runs.h"
#include "app/windows/tool_commands.h"
#include "app/windows/window_arrangement.h"
#include "plotting/frame/kav_frame.h"
#include "platform/status_reporting.h"
#include "reports/ui/convert_results_dialog.h"
#include "reports/ui/statistics_dialog.h"
#include "setup/file-tools/ui/create_interferogram_file_dialog.h"
#include "setup/file-tools/ui/lib_dlg.h"
#include "setup/file-tools/ui/ida_conversion_dialog.h"

#include <algorithm>

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

namespace {

// A row of the menu tables in CreateDocumentMenus. The text is the untranslated source, passed
// through tr() when the item is made; what follows a tab is shown in the shortcut column.
struct CMenuItem {
    unsigned id;
    const char* text;
};

} // namespace

CDocumentCommands::CDocumentCommands(CMainFrame& frame, CServiceSeams& seams, CStation& station)
    : m_frame(frame), m_seams(seams), m_station(&station)
{
}

CDocumentCommands::~CDocumentCommands() = default;

// Closes the documents but keeps m_documentWindows, which ReleaseDocumentWindows drops in a step
// of its own. The order matters: after the release there is nothing left to close them through,
// and this call does nothing.
void CDocumentCommands::DestroyDocumentWindows()
{
    // Documents still open here (the program closes them first; a failed start or a test may
    // not) end while their host is whole: they release the FTIR and clear the frame's windows.
    if (m_documentWindows)
        for (CKavDoc* document : m_documentWindows->GetDocumentManager().GetDocuments())
            if (document) m_documentWindows->CloseDocument(document->Reads());
}

// From here on GetActiveDocument gives null, the handlers that test m_documentWindows do nothing,
// and CountOpenDocuments asks the seam instead.
void CDocumentCommands::ReleaseDocumentWindows() { m_documentWindows.reset(); }

void CDocumentCommands::CreateDocumentWindows()
{
    // The seam may hold another kind of document service. The cast then gives null,
    // m_documentWindows stays empty and the commands that need it are disabled by
    // UpdateDocumentCommands.
    if (auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get()))
        m_documentWindows = std::make_unique<CDocumentWindows>(*manager, m_frame.GetMdiArea(), m_frame.UiServices().ViewContext());
    // The device status windows' corner of the area stays clear of document windows.
    if (m_documentWindows)
        m_documentWindows->SetChemicalSetupDocuments(&m_frame.UiServices().ChemicalSetupDocuments());
    // A function is handed over, not a rectangle: the corner changes as the status windows come,
    // go and change size, and each call reads the present one.
    if (m_documentWindows)
        m_documentWindows->SetKeptCorner([this] { return m_frame.DeviceWindows().GetDeviceStatusWindows().GetCorner(); });
    // Qt also sends this signal with a null window when the last one is closed, so the commands
    // turn grey then too.
    connect(m_frame.GetMdiArea(), &QMdiArea::subWindowActivated, this, [this] { UpdateDocumentCommands(); });
    m_frame.Options().WatchComputerTimeZone(QStringLiteral("/etc/localtime"));
}

// --- tools and test runs -------------------------------------------------------------------------

void CDocumentCommands::CreateToolCommands(QMenu* tools)
{
    // The services outlive the menu: the commands keep a pointer to them.
    const CUiServices* ui = &m_frame.UiServices();
    m_frame.AddCommand(tools, tr("Create &Spectrum File..."), ID_TOOLS_CREATE_SPECTRUM, tr("Create a spectrum file"),
               [this, ui] { RunToolCommand([this, ui] { CLibDlg(&m_frame, &ui->ProgressDisplay(), ui->MemoryPool(), ui->TimeZone()).exec(); }); });
    m_frame.AddCommand(tools, tr("Create &Interferogram File..."), ID_TOOLS_CREATE_INTERFEROGRAM,
               tr("Create an interferogram file"), [this] {
                   RunToolCommand([this] { CCreateInterferogramFileDialog(&m_frame, &m_frame.UiServices().ProgressDisplay()).exec(); },
                                  kInterferogramToolMemoryErrorLine);
               });
    // Its dialog comes with the neural network subsystem.
    m_frame.AddCommand(tools, tr("Create PNN &Weight File..."), ID_TOOLS_CREATE_PNN, tr("Create a neural network weight file"));
    m_frame.AddCommand(tools, tr("Results -> Delimited &ASCII Text..."), ID_TOOLS_RESULTS_TO_ASCII,
               tr("Convert results files to delimited text"),
               [this, ui] { RunToolCommand([this, ui] { RunConvertResultsDialog(&m_frame, ui->PathLengthPrompt(), &ui->ProgressDisplay(), ui->TimeZone()); },
                                            kResultsConversionMemoryErrorLine); });
    m_frame.AddCommand(tools, tr("Sorvane (*.dat) -> &Grams (*.spc)..."), ID_TOOLS_IDA_TO_SPC, tr("Convert data files to SPC files"),
               [this, ui] { CIdaConversion(&m_frame, &ui->ProgressDisplay(), ui->TimeZone()).exec(); });
    m_frame.AddCommand(tools, tr("&Daily, Weekly, Monthly Averages..."), ID_TOOLS_AVERAGES, tr("Compute concentration averages"),
               [this, ui] { RunToolCommand([this, ui] { RunStatisticsDialog(&m_frame, &ui->ProgressDisplay(), ui->TimeZone()); }); });
    tools->addSeparator();
    m_frame.AddCommand(tools, tr("&NEA Noise Test"), ID_TOOLS_NEA_NOISE_TEST, tr("Run the NEA noise test"),
               [this] { OnTestRun(ETestRun::NeaNoise); });
    m_frame.AddCommand(tools, tr("&Alignment"), ID_TOOLS_ALIGNMENT, tr("Run the alignment aid"),
               [this] { OnTestRun(ETestRun::Alignment); });
    m_frame.AddCommand(tools, tr("&Find FTIR Peak Amplitude Position..."), ID_TOOLS_FIND_FTIR_PEAK,
               tr("Find the positioner position of the FTIR peak amplitude"),
               [this] { OnTestRun(ETestRun::PeakAmplitudeSearch); });
    // Brings the items up to date just before they are seen, since services such as the peak
    // search setup can change without a window being activated.
    connect(tools, &QMenu::aboutToShow, this, [this] { UpdateDocumentCommands(); });
}

void CDocumentCommands::OnTestRun(ETestRun run)
{
    if (!m_documentWindows)
        return;
    IPeakAmplitudeSearchSetup* peakSearch = m_frame.UiServices().PeakAmplitudeSearch();
    // A missing search setup stops only the peak amplitude search. The other runs go on, and
    // RunTestRun then receives the null pointer with them.
    if (run == ETestRun::PeakAmplitudeSearch && !peakSearch)
        return;
    // The run makes its own document and starts that one alone: another open document, set up
    // or not, is neither started nor stopped by it.
    RunTestRun(*m_documentWindows, run, m_frame.UiServices().LaserWaveNumber(), peakSearch,
               m_station->GetCurrentTime());
    UpdateDocumentCommands();
}

// Null stands both for no active data document and for no document windows at all; the callers
// treat the two alike.
CKavDoc* CDocumentCommands::GetActiveDocument() const
{
    return m_documentWindows ? m_documentWindows->GetActiveDocument() : nullptr;
}

// Makes one action that serves whichever document is active when it is triggered. With a null menu
// the action is only registered with the frame and the caller puts it in place, as
// CreateDocumentMenus does for the File items.
void CDocumentCommands::AddDocumentCommand(QMenu* menu, unsigned id, const QString& text)
{
    // The status tip is the item's text without its shortcut part and mnemonic mark:
    // "&Save\tCtrl+S" is cut at the tab to "&Save" and becomes "Save".
    QAction* action = m_frame.AddCommand(menu, text, id, text.section('\t', 0, 0).remove('&'), [this, id] {
        if (CKavDoc* document = GetActiveDocument()) {
            // File Close during a frame's processing is the document's to put off.
            if (document->IsCommandEnabled(static_cast<int>(id)))
                document->OnCommand(static_cast<int>(id));
            // The document's state changed since the item was offered: the status line says
            // why nothing is done.
            else if (QAction* item = m_frame.FindAction(id))
                ShowStatusMessage(m_frame.DisabledReason(*item).toStdString());
        }
        // Runs after refused commands too, so a stale item turns grey. The command may have closed
        // the document, so the pointer from above is not used again; the update looks up the
        // active document anew.
        UpdateDocumentCommands();
    });
    // The list's growing length also tells UpdatedActions that its stored pointers are out of
    // date.
    m_documentCommands.push_back(id);
    (void)action;
}

void CDocumentCommands::CreateDocumentMenus(QMenuBar* bar, QMenu* file)
{
    if (QAction* newFile = m_frame.FindAction(ID_FILE_NEW))
        connect(newFile, &QAction::triggered, this, [this] {
            m_frame.Files().OnFileNew();
            emit m_frame.CommandExecuted(ID_FILE_NEW);
        });
    if (QAction* open = m_frame.FindAction(ID_FILE_OPEN)) {
        // Open is enabled once here and is in none of the groups UpdateDocumentCommands sets, so
        // it stays usable with no document open.
        open->setEnabled(true);
        connect(open, &QAction::triggered, this, [this] {
            m_frame.Files().OnFileOpen();
            emit m_frame.CommandExecuted(ID_FILE_OPEN);
        });
    }
    // File: the document's own commands, shown while a data document is active.
    const CMenuItem fileItems[] = {{ID_DOC_FILE_CLOSE, "&Close"}, {ID_DOC_FILE_SAVE, "&Save\tCtrl+S"},
                                   {ID_DOC_FILE_SAVE_AS, "Save &As..."}, {ID_FILE_EXPORT_DATA, "Export &Data ..."}};
    // The third entry of the File menu. Inserting each item before this same action keeps the
    // table's order: Close, Save, Save As, Export. With fewer than three entries value() gives
    // null and insertAction appends at the end.
    QAction* before = file->actions().value(2);
    for (const CMenuItem& item : fileItems) {
        // The old entry must be cleared before AddDocumentCommand registers the new action under
        // the same id, because the lookups below have to find the new one.
        m_frame.SetAction(item.id, nullptr); // the plain shell item gives way to the document's
        AddDocumentCommand(nullptr, item.id, tr(item.text));
        file->insertAction(before, m_frame.FindAction(item.id));
        // Save is left out of the hidden group: without a document it stays in the menu, greyed,
        // while the other three disappear.
        if (item.id != ID_DOC_FILE_SAVE)
            m_documentOnlyActions.push_back(m_frame.FindAction(item.id));
    }
    // The old Save item (no handler) stays out of the menu.
    for (QAction* action : file->actions())
        if (action->data().toUInt() == ID_DOC_FILE_SAVE && action != m_frame.FindAction(ID_DOC_FILE_SAVE))
            file->removeAction(action);

    QMenu* control = bar->addMenu(tr("&Control"));
    const CMenuItem controlItems[] = {{ID_DOC_RUN_START, "&Start"},         {ID_DOC_RUN_STOP, "St&op"},
                                      {ID_DOC_RUN_STEP, "St&ep\t-->"},      {ID_DOC_RUN_BACKSTEP, "&Backstep\t<--"},
                                      {ID_DOC_RUN_FAST_FORWARD, "&FastForward>>"}, {ID_DOC_RUN_REWIND, "<<&Rewind"},
                                      {ID_DOC_RUN_END, "E&nd"}};
    for (const CMenuItem& item : controlItems)
        AddDocumentCommand(control, item.id, tr(item.text));
    // Replaces the tip "End" that AddDocumentCommand took from the item's text. The loop above has
    // just registered the id, so the lookup is not tested for null.
    m_frame.FindAction(ID_DOC_RUN_END)->setStatusTip(tr("Transition to playback mode"));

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
    // This assignment replaces the whole list, and AddDisplayCommands appends the Display menu to
    // it. CreateDocumentMenus must therefore run first, or the Display menu would drop out and no
    // longer be hidden with the others.
    m_documentMenus = {control, setup, analysis};
    for (QMenu* menu : m_documentMenus)
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateDocumentCommands(); });
}

void CDocumentCommands::AddDisplayCommands(QMenu* window)
{
    QMenu* displays = window->addMenu(tr("&Display"));
    // The handler copies the id out of the table row, so it does not depend on the loop's
    // reference after the loop ends.
    for (const CDisplayCommand& command : DisplayCommandTable())
        m_frame.AddCommand(displays, QString::fromLatin1(command.windowName), command.id, QString::fromLatin1(command.windowName),
                   [this, id = command.id] {
                       if (m_documentWindows)
                           m_documentWindows->OpenWindow(id);
                   });
    AddDocumentCommand(window, ID_MOVE_TO_FRAME, tr("&Frame..."));
    m_documentMenus.push_back(displays);
    // Opening the Window menu refreshes the items of its Display submenu as well, so that submenu
    // needs no connection of its own.
    connect(window, &QMenu::aboutToShow, this, [this] { UpdateDocumentCommands(); });
    // These actions are not made here: the frame must have registered them before this call, as
    // the lookup is not checked. The casts give the list a single element type.
    for (unsigned id : {unsigned(ID_WINDOW_ARRANGE_DOCUMENT), unsigned(ID_WINDOW_ORIGINAL_DOCUMENT), unsigned(ID_WINDOW_ARRANGE_ALL)}) {
        QAction* action = m_frame.FindAction(id);
        connect(action, &QAction::triggered, this, [this, id] { OnArrangeCommand(id); });
    }
}

void CDocumentCommands::OnArrangeCommand(unsigned id)
{
    if (!m_documentWindows)
        return;
    m_frame.GetMdiClientRect();
    // The area's viewport, without its scroll bars: the windows go where they can be seen.
    const QRect client;
    // Of the three ids AddDisplayCommands connects, ID_WINDOW_ARRANGE_ALL is the one left for the
    // final branch; any other id passed in would arrange all documents too.
    if (id == ID_WINDOW_ARRANGE_DOCUMENT)
        m_documentWindows->ArrangeDocumentWindows(nullptr, client);
    else if (id == ID_WINDOW_ORIGINAL_DOCUMENT)
        m_documentWindows->ArrangeOriginalDocumentWindows(nullptr, client);
    else
        m_documentWindows->ArrangeAllDocumentWindows(client);
}

// Gives the actions UpdateDocumentCommands sets, looked up once and kept, because that update runs
// at each window activation, menu opening and document command.
const CDocumentCommands::SUpdatedActions& CDocumentCommands::UpdatedActions()
{
    // The stored pointers hold only while the frame's table version and the number of document
    // commands are unchanged. CreateDocumentMenus registers 19 commands and AddDisplayCommands one
    // more, so a set resolved at 19 is rebuilt at 20. The frame has to change its version when it
    // replaces an action, or a pointer kept here could outlive its action.
    if (m_updated.resolved && m_updated.version == m_frame.CommandTableVersion() &&
        m_updated.commandCount == m_documentCommands.size())
        return m_updated;
    SUpdatedActions updated;
    // Ids without an action are left out, so the loops over these lists need no null test. The
    // single pointers arrangeAll and findPeak may be null and are tested where they are used.
    for (unsigned id : m_documentCommands)
        if (QAction* action = m_frame.FindAction(id)) updated.documentCommands.emplace_back(id, action);
    for (const CDisplayCommand& command : DisplayCommandTable())
        if (QAction* action = m_frame.FindAction(command.id)) updated.displayCommands.emplace_back(command.id, action);
    for (unsigned id : {unsigned(ID_WINDOW_ARRANGE_DOCUMENT), unsigned(ID_WINDOW_ORIGINAL_DOCUMENT)})
        if (QAction* action = m_frame.FindAction(id)) updated.documentWindows.push_back(action);
    updated.arrangeAll = m_frame.FindAction(ID_WINDOW_ARRANGE_ALL);
    updated.findPeak = m_frame.FindAction(ID_TOOLS_FIND_FTIR_PEAK);
    for (unsigned id : {unsigned(ID_TOOLS_NEA_NOISE_TEST), unsigned(ID_TOOLS_ALIGNMENT), unsigned(ID_FILE_NEW)})
        if (QAction* action = m_frame.FindAction(id)) updated.withDocumentWindows.push_back(action);
    updated.version = m_frame.CommandTableVersion();
    updated.commandCount = m_documentCommands.size();
    updated.resolved = true;
    // The set is built aside and moved in whole, so m_updated never holds a half-filled one.
    m_updated = std::move(updated);
    return m_updated;
}

// Sets each group by its own condition from one lookup of the active document. Call it after
// anything that can change the document, its state or the active window; calling it again with
// nothing changed gives the same result.
void CDocumentCommands::UpdateDocumentCommands()
{
    CKavDoc* document = GetActiveDocument();
    const SUpdatedActions& actions = UpdatedActions();
    for (const auto& [id, action] : actions.documentCommands)
        action->setEnabled(document && document->IsCommandEnabled(static_cast<int>(id)));
    // Without an active document the test still runs, with a null pointer: CDocumentWindows
    // decides what a display command may do then.
    for (const auto& [id, action] : actions.displayCommands)
        action->setEnabled(m_documentWindows &&
                           m_documentWindows->IsDisplayCommandEnabled(id, document ? &document->Reads() : nullptr));
    for (QAction* action : actions.documentWindows)
        action->setEnabled(document != nullptr);
    // Counts open documents instead of asking for an active one, so arranging all stays possible
    // when a document is open but none is active.
    if (actions.arrangeAll)
        actions.arrangeAll->setEnabled(m_documentWindows && m_documentWindows->GetDocumentManager().CountOpenDocuments() > 0);
    if (actions.findPeak)
        actions.findPeak->setEnabled(m_documentWindows && m_frame.UiServices().PeakAmplitudeSearch() != nullptr);
    for (QAction* action : actions.withDocumentWindows)
        action->setEnabled(m_documentWindows != nullptr);
    // Hiding a menu's own action takes the whole menu out of the bar, or Display out of the Window
    // menu, instead of leaving it full of grey items.
    for (QMenu* menu : m_documentMenus)
        menu->menuAction()->setVisible(document != nullptr);
    for (QAction* action : m_documentOnlyActions)
        action->setVisible(document != nullptr);
    // The view commands are refreshed here too, so callers need only this one call after a change.
    m_frame.Views().UpdateViewCommands();
}


// Before CreateDocumentWindows, after the release, or when the seam is no CDocumentManager, the
// seam itself is asked, so it must be set by then.
int CDocumentCommands::CountOpenDocuments() const
{
    return m_documentWindows ? m_documentWindows->CountOpenDocuments() : m_seams.documents->CountOpenDocuments();
}
