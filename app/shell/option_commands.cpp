/*
 * Runs the commands of the Options and Help menus. A dialog command fills a dialog from the
 * current settings and carries accepted values on to the station, the profile or the windows,
 * while a toggle flips its flag and refreshes the menu's check marks. The display colours and the
 * selected time zone are owned here and lent to the frame's UI services as plain pointers for the
 * lifetime of the object. A new time zone reaches the views by two routes, the dialog and a watch
 * on the zone file, and both redraw the document views only when the zone object reports a change.
 */
#include "app/shell/option_commands.h"

#include "app/shell/about_dialog.h"
#include "app/shell/automatic_start.h"
#include "app/shell/automatic_start_dialog.h"
#include "app/shell/automatic_start_service.h"
#include "app/shell/command_ids.h"
#include "app/shell/document_commands.h"
#include "app/shell/file_locations_dialog.h"
#include "app/shell/main_frame.h"
#include "app/shell/ui_services.h"
#include "app/shell/view_title_dialog.h"
#include "app/station/station.h"
#include "app/time-zone/time_zone_to_use_dialog.h"
#include "app/windows/document_windows.h"
#include "core/time/selected_time_zone.h"
#include "core/util/program_path.h"
#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/color_sheet.h"
#include "plotting/widgets/help_topic.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "setup/sound-configuration/sound_configuration.h"
#include "platform/user_report.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
const char* const kOptionsSection = "Options";

// What tells that the zone file changed: its link target, time and size.
QString ZoneFileSignature(const QString& path)
{
    // Time and size are those of the file a link leads to, so the link target is compared as well:
    // two zone files may share both. A missing file gives "||0", which differs from the signature
    // of an existing one, so removal and return both count as changes.
    const QFileInfo info(path);
    return info.symLinkTarget() + '|' + info.lastModified().toString(Qt::ISODateWithMs) + '|' +
           QString::number(info.size());
}
} // namespace

COptionCommands::COptionCommands(CMainFrame& frame, CStation& station)
    : m_frame(frame), m_station(&station), m_soundConfiguration(std::make_unique<CSoundConfiguration>()),
      m_SelectedTimeZone(std::make_unique<CSelectedTimeZone>([](const std::string& text) { ShowMessage(text); }))
{
    // The services get bare pointers to members of this object, so the destructor has to take them
    // back.
    m_frame.UiServices().SetTimeZoneSelection(m_SelectedTimeZone.get());
    // Any non-zero number in the profile becomes 1, so the flag holds just 0 or 1. The menu is not
    // touched here; its check marks follow once UpdateToggleChecks runs.
    m_bSuppressFutureScanTimeWarnings = GetProfileInt(kOptionsSection, "SuppressFutureScanTimeWarnings", 0) != 0 ? 1 : 0;
    m_frame.UiServices().SetDisplayElementColors(&m_DisplayElementColors);
}

COptionCommands::~COptionCommands()
{
    // The destructor body runs before the members are destroyed, so the services lose both
    // pointers while the objects behind them still exist.
    m_frame.UiServices().SetDisplayElementColors(nullptr);
    m_frame.UiServices().SetTimeZoneSelection(nullptr);
}

// May be null, so callers test the result before they use it.
CDocumentWindows* COptionCommands::DocumentWindows() const { return m_frame.Documents().GetDocumentWindows(); }

// The found actions are used without a test, so all three must exist in the frame before any
// toggle command or SetSuppressFutureScanTimeWarnings is called.
void COptionCommands::UpdateToggleChecks()
{
    m_frame.FindAction(ID_OPTIONS_DISPLAY_COLLECTING_VIEWS)->setChecked(m_bSwitchToCollectingViews);
    m_frame.FindAction(ID_OPTIONS_PROMPT_MISSING_FILES)->setChecked(m_station->options.promptForMissingFilesOnOpen);
    m_frame.FindAction(ID_OPTIONS_SUPPRESS_FUTURE_SCAN_WARNINGS)->setChecked(m_bSuppressFutureScanTimeWarnings != 0);
}

void COptionCommands::SetSuppressFutureScanTimeWarnings(bool suppress)
{
    m_bSuppressFutureScanTimeWarnings = suppress ? 1 : 0;
    WriteProfileInt(kOptionsSection, "SuppressFutureScanTimeWarnings", m_bSuppressFutureScanTimeWarnings);
    UpdateToggleChecks();
}

void COptionCommands::OnToggleSwitchToCollectingViews()
{
    // Unlike the other two toggles, this one is not written to the profile here.
    m_bSwitchToCollectingViews = !m_bSwitchToCollectingViews;
    UpdateToggleChecks();
}

void COptionCommands::OnTogglePromptForMissingFilesOnOpen()
{
    // The flag lives in the station's options, not in this object; the profile copy is written as
    // 0 or 1 straight after the flip.
    m_station->options.promptForMissingFilesOnOpen = !m_station->options.promptForMissingFilesOnOpen;
    WriteProfileInt(kOptionsSection, "PromptForMissingFilesOnOpen", m_station->options.promptForMissingFilesOnOpen ? 1 : 0);
    UpdateToggleChecks();
}

void COptionCommands::OnToggleSuppressFutureScanTimeWarnings()
{
    // The comparison yields the opposite state: a flag of 1 passes false and ends as 0, a flag of
    // 0 passes true and ends as 1. Saving and the check marks are left to the setter.
    SetSuppressFutureScanTimeWarnings(m_bSuppressFutureScanTimeWarnings == 0);
}

void COptionCommands::OnOptionsViewTitle()
{
    CViewTitleDialog dialog(&m_frame);
    // The dialog works on its own copies, so cancelling leaves the station, the profile and the
    // titles as they were.
    dialog.m_bIncludeDocumentFileName = m_station->options.includeDocumentFileNameInViewTitles;
    dialog.m_bIncludeRetroLocationName = m_station->options.includeRetroLocationNameInViewTitles;
    if (dialog.exec() != QDialog::Accepted) return;
    m_station->options.includeDocumentFileNameInViewTitles = dialog.m_bIncludeDocumentFileName;
    m_station->options.includeRetroLocationNameInViewTitles = dialog.m_bIncludeRetroLocationName;
    WriteProfileInt(kOptionsSection, "IncludeDocumentFileNameInViewTitles", m_station->options.includeDocumentFileNameInViewTitles ? 1 : 0);
    WriteProfileInt(kOptionsSection, "IncludeRetroLocationNameInViewTitles", m_station->options.includeRetroLocationNameInViewTitles ? 1 : 0);
    // Without document windows the titles are renewed frame by frame, and subwindows that are not
    // a CKavFrame are passed over.
    if (DocumentWindows()) DocumentWindows()->UpdateAllViewTitles();
    else
        for (QMdiSubWindow* window : m_frame.GetMdiArea()->subWindowList())
            if (auto* frame = qobject_cast<CKavFrame*>(window)) frame->SetViewTitle();
    m_frame.update();
}

void COptionCommands::OnOptionsColor()
{
    // The sheet gets the colour members themselves, the same object the UI services point to, so
    // the views find the new colours there when they repaint.
    RunColorSheet(m_DisplayElementColors, m_ColorsForChemicalDisplays, &m_frame);
    UpdateAllViews();
}

void COptionCommands::UpdateAllViews()
{
    // Views read the colours when they draw: every document window is redrawn.
    for (QMdiSubWindow* window : m_frame.GetMdiArea()->subWindowList()) {
        auto* frame = qobject_cast<CKavFrame*>(window);
        QWidget* view = frame ? frame->GetView() : nullptr;
        if (!view) continue;
        // A scroll area paints its contents on the viewport, a child widget, so updating the area
        // alone would leave the old colours on screen.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) area->viewport()->update();
        view->update();
    }
}

void COptionCommands::OnOptionsFileLocations()
{
    CUserReport report;
    // The dialog runs as a callback inside Edit, which hands it the entries to change; what Edit
    // puts in the report is shown after it returns.
    m_frame.m_FileLocations.Edit([this](std::vector<CFileLocationEntry>& entries) { return RunFileLocationsDialog(entries, &m_frame); },
                                 report);
    ShowUserReport(report);
}

void COptionCommands::OnOptionsDiagnostics() { m_Diagnostics.Edit(&m_frame); }

void COptionCommands::OnOptionsAutomaticStart()
{
    const CServiceSystem& system = m_frame.UiServices().ServiceSystem();
    const CAutomaticStartEntry service = ReadStationService(system).entry;
    const CAutomaticStartEntry afterLogin = ReadAutomaticStartEntry();
    // The service entry wins when both exist. When neither does, the after-login entry is used
    // with found false, which passes the test below and still opens the dialog.
    const CAutomaticStartEntry& entry = service.found ? service : afterLogin;
    if (entry.found && !entry.readable) {
        ShowMessage("Read unexpected registry value type code");
        return;
    }
    // An entry without a working directory, or no entry at all, starts the dialog with the
    // program's start directory.
    std::string directory = entry.workingDirectory.empty() ? GetStartDirectory() : entry.workingDirectory;
    CAutomaticStartDialog dialog(service.found, afterLogin.found, entry.macroFile, directory, &m_frame);
    if (dialog.exec() != QDialog::Accepted) return;
    std::string error, note;
    // A failure shows the error text; a success stays silent unless a note came back.
    if (!ApplyAutomaticStart(system, dialog.m_bBeforeLogin, dialog.m_bAfterLogin, GetProgramFilePath(), dialog.m_strMacroFile,
                             dialog.m_strWorkingDirectory, note, error))
        ShowMessage(error);
    else if (!note.empty())
        ShowMessage(note);
}

void COptionCommands::OnAppAbout()
{
    CAboutDlg dialog(m_station->GetFtirDispatch(), &m_frame.GetChemicalDatabase(), &m_frame);
    dialog.exec();
}

void COptionCommands::OnHelpContents() { ShowHelpTopic(&m_frame, 0); }

void COptionCommands::OnOptionsTimeZone()
{
    CTimeZoneToUseDialogEditor dialog(&m_frame, [this](int topic) { ShowHelpTopic(&m_frame, static_cast<unsigned>(topic)); });
    // An editor set through SetTimeZoneEditor takes precedence; the dialog object is built either
    // way but then stays unused.
    ITimeZoneChoiceEditor& editor = m_timeZoneEditor ? *m_timeZoneEditor : dialog;
    if (m_SelectedTimeZone->EditSelection(editor) && DocumentWindows())
        DocumentWindows()->UpdateAllDocumentViews();
}

void COptionCommands::OnComputerTimeZoneChanged()
{
    if (m_SelectedTimeZone->OnTimeChange() && DocumentWindows())
        DocumentWindows()->UpdateAllDocumentViews();
}

void COptionCommands::WatchComputerTimeZone(const QString& path)
{
    // Deleting the earlier watcher also ends its connections, so a second call replaces the
    // watched path instead of adding one. On the first call the pointer is null and the delete
    // does nothing.
    delete m_timeZoneWatch;
    m_timeZoneWatch = new QFileSystemWatcher(this);
    // The file is often replaced (a new link) rather than written: its folder is watched too.
    const QString folder = QFileInfo(path).absolutePath();
    m_timeZoneWatch->addPath(folder);
    if (QFileInfo::exists(path))
        m_timeZoneWatch->addPath(path);
    // Both connections below hold their own copy of the lambda. The shared signature lets them
    // compare against one state, so a change signalled for both file and folder is handled once.
    auto signature = std::make_shared<QString>(ZoneFileSignature(path));
    const auto check = [this, path, signature] {
        const QString now = ZoneFileSignature(path);
        // The watcher drops a file that was removed or replaced, so the path is added again as
        // soon as it exists. This comes before the comparison so that it also happens when the
        // signature is unchanged.
        if (QFileInfo::exists(path) && !m_timeZoneWatch->files().contains(path))
            m_timeZoneWatch->addPath(path);
        // The folder signals changes to its other entries too; those leave the signature equal and
        // end here.
        if (now == *signature)
            return;
        *signature = now;
        OnComputerTimeZoneChanged();
    };
    connect(m_timeZoneWatch, &QFileSystemWatcher::fileChanged, this, check);
    connect(m_timeZoneWatch, &QFileSystemWatcher::directoryChanged, this, check);
}
