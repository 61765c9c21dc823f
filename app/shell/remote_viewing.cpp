// Remote viewing in the main window (see remote_viewing.h).

#include "app/shell/remote_viewing.h"

#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/station_device_windows.h"
#include "app/station/station.h"

#include "app/document/document_manager.h"
#include "app/document/kav_doc.h"
#include "app/remote/recent_remote_files.h"
#include "app/remote/remote_access_definition_file.h"
#include "app/remote/remote_document_opener.h"
#include "app/remote/remote_following.h"
#include "app/remote/remote_view_collection.h"
#include "app/remote/ui/remote_viewing_dialog.h"
#include "app/shell/command_ids.h"
#include "app/shell/service_seams.h"
#include "app/windows/document_windows.h"
#include "platform/settings_store.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace {
// Both bounds are included: 32979 - 32964 + 1 gives room for 16 recent files.
constexpr unsigned kRecentRemoteFirst = 32964;
constexpr unsigned kRecentRemoteLast = 32979;
// Only the mark kept in m_nRemoteUpdateTimer while the timer is armed; the QTimer is never given
// this number.
constexpr int kRemoteUpdateTimerId = 65;
} // namespace

// What opening a station's definition file asks of the main frame.
class CRemoteViewingHost : public IRemoteViewingHost {
public:
    explicit CRemoteViewingHost(CMainFrame& frame) : m_frame(frame) {}
    bool IsDocumentOpen(const std::string& path) const override
    {
        // The windows are asked for on each call and may be absent; the document then counts as
        // not open, and the two open methods below report failure.
        CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows();
        return windows && windows->FindOpenDocument(path);
    }
    bool OpenRemoteDocument(const std::string& path, const std::string& definitionPath) override
    {
        CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows();
        return windows && windows->OpenOrActivateDocument(path, true, definitionPath);
    }
    bool OpenClosedDocument(const std::string& path) override
    {
        // Unlike OpenRemoteDocument this passes false and an empty definition path, so the two
        // calls must not be merged.
        CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows();
        return windows && windows->OpenOrActivateDocument(path, false, std::string());
    }
    void ArrangeAllDocumentWindows() override
    {
        if (CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows())
            windows->ArrangeAllDocumentWindows(m_frame.GetMdiClientRect());
    }
    void StartRemoteUpdateTimer() override { m_frame.RemoteViewing().StartRemoteUpdateTimer(); }
    void SetRemoteMachineName(const std::string& key) override { m_frame.DeviceWindows().SetRemoteMachineName(key); }
    void UpdateHardwareStates() override
    {
        // The hook may be unset, and calling an empty std::function throws, hence the test here
        // and in the beam block methods below.
        if (m_frame.RemoteViewing().m_updateHardwareStates) m_frame.RemoteViewing().m_updateHardwareStates();
        m_frame.DeviceWindows().RefreshDeviceIndicator(kLiquidNitrogenController);
        m_frame.DeviceWindows().RefreshDeviceIndicator(kPositioner);
        m_frame.DeviceWindows().RefreshDeviceIndicator(kWeatherStation);
        // A followed station's devices refresh nothing themselves: its read states show here.
        m_frame.DeviceWindows().RefreshPositionerStatusWindow();
        m_frame.DeviceWindows().RefreshLiquidNitrogenStatusWindow();
    }
    void SetBeamBlock(const std::string& path, int64_t start, float amplitude, float threshold,
                      const std::string& node) override
    {
        if (m_frame.RemoteViewing().m_setRemoteBeamBlock) m_frame.RemoteViewing().m_setRemoteBeamBlock(path, start, amplitude, threshold, node);
    }
    void RemoveBeamBlock(const std::string& path) override
    {
        if (m_frame.RemoteViewing().m_removeRemoteBeamBlock) m_frame.RemoteViewing().m_removeRemoteBeamBlock(path);
    }
    SLongWorkDisplay LongWork() const override { return m_frame.UiServices().LongWork(); }
    SNetworkShares NetworkShares() const override { return m_frame.UiServices().NetworkShares(); }
    // The next slice of an open goes behind the events waiting now (the bus's calls among them).
    bool PostLater(std::function<void()> next) override
    {
        // Queued even on the same thread, so this returns before the slice runs. With the frame as
        // context, Qt drops the slice if the frame is destroyed first.
        QMetaObject::invokeMethod(&m_frame, std::move(next), Qt::QueuedConnection);
        return true;
    }

private:
    CMainFrame& m_frame;
};

// Only stores the references: the timer, opener and recent list stay null until
// CreateRemoteViewing, which must run before the getters or an open use them.
CRemoteViewing::CRemoteViewing(CMainFrame& frame, CServiceSeams& seams, CStation& station,
                               CRemoteViewCollection& remoteViews)
    : m_frame(frame), m_seams(seams), m_station(&station), m_remoteViews(remoteViews)
{
}

// Defined here, where the types held by the unique pointers are complete; the header only
// forward-declares them.
CRemoteViewing::~CRemoteViewing() = default;

void CRemoteViewing::CreateRemoteViewing()
{
    m_remoteUpdateTimer = new QTimer(this);
    m_remoteUpdateTimer->setObjectName("RemoteUpdateTimer");
    // One start gives one tick. OnRemoteUpdateTimer does not arm it again itself; that takes
    // another StartRemoteUpdateTimer, which the host offers to the opener.
    m_remoteUpdateTimer->setSingleShot(true);
    connect(m_remoteUpdateTimer, &QTimer::timeout, this, [this] { OnRemoteUpdateTimer(); });
    // The opener is handed the host by reference, so the host comes first. It is also declared
    // first in the class and is therefore destroyed after the opener.
    m_remoteViewingHost = std::make_unique<CRemoteViewingHost>(m_frame);
    m_remoteOpener = std::make_unique<CRemoteDocumentOpener>(m_remoteViews, *m_remoteViewingHost);
    m_recentRemoteFiles = std::make_unique<CRecentRemoteFileList>();
    m_recentRemoteFiles->ReadList();

    // A follower is closed once its step has ended: the File Close command posted to it.
    auto postClose = [this](CKavDoc& document) {
        CKavDoc* target = &document;
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                // The seam may hold CNoDocuments, for which the cast gives null and nothing is
                // closed.
                auto* manager = dynamic_cast<CDocumentManager*>(m_seams.documents.get());
                if (!manager) return;
                const std::vector<CKavDoc*> open = manager->GetDocuments();
                // The document may have gone between the post and this call, so its address is
                // looked for among the open ones before the pointer is followed.
                if (std::find(open.begin(), open.end(), target) != open.end()) target->OnCommand(ID_DOC_FILE_CLOSE);
            },
            Qt::QueuedConnection);
    };
    m_station->SetRemoteFollowing(std::make_unique<CRemoteFollowing>(m_remoteViews, postClose));
    if (CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows())
        windows->SetRemoteDefinitionOpener([this](const std::string& path) { OpenRemoteAccessDefinitionFile(path); });

    // The station's own file takes this frame's device states and beam blocks.
    m_seams.stationDefinitionFile->SetHardwareStateSource([this] { return &m_frame.DeviceWindows().m_HardwareState; });
    // The hook is read at each lookup, not copied, so it can be set after this point; while it is
    // empty every path is answered with false.
    m_seams.stationDefinitionFile->SetBeamBlockLookup([this](const std::string& path, CBeamBlockData& block) {
        return m_lookupBeamBlock && m_lookupBeamBlock(path, block);
    });
}

// The follower's close function and both sources capture this object, while the station and the
// seams are held by reference from outside. They must be taken out before this object goes.
void CRemoteViewing::DestroyRemoteViewing()
{
    if (m_remoteUpdateTimer) m_remoteUpdateTimer->stop();
    m_nRemoteUpdateTimer = 0;
    m_station->SetRemoteFollowing(nullptr);
    m_seams.stationDefinitionFile->SetHardwareStateSource({});
    m_seams.stationDefinitionFile->SetBeamBlockLookup({});
}

void CRemoteViewing::StartRemoteUpdateTimer()
{
    if (!m_remoteUpdateTimer) return;
    // The interval is in milliseconds, as QTimer takes it. Starting a running timer begins its
    // wait anew, so repeated calls never queue several ticks.
    m_remoteUpdateTimer->start(static_cast<int>(m_station->options.remoteUpdateInterval));
    m_nRemoteUpdateTimer = m_remoteUpdateTimer->isActive() ? kRemoteUpdateTimerId : 0;
}

void CRemoteViewing::OnRemoteUpdateTimer()
{
    // Stopped and cleared before the refresh, because a StartRemoteUpdateTimer made during it
    // would otherwise be undone afterwards. The stop matters when this is called directly rather
    // than by the timer.
    if (m_remoteUpdateTimer) m_remoteUpdateTimer->stop();
    m_nRemoteUpdateTimer = 0;
    m_remoteOpener->RefreshRemoteDocuments();
}

int CRemoteViewing::OpenRemoteAccessDefinitionFile(const std::string& path)
{
    const int opened = m_remoteOpener->OpenRemoteAccessDefinitionFile(path, true);
    // A file that opened for viewing heads the recent list.
    if (m_remoteViews.Lookup(path)) m_recentRemoteFiles->Add(path);
    // Done whatever the count is, since the open may have changed which commands apply.
    m_frame.Documents().UpdateDocumentCommands();
    return opened;
}

void CRemoteViewing::FillRecentRemoteMenu(QMenu* file)
{
    // Shown, disabled, while the list is empty.
    auto* placeholder = new QAction(tr("Recent Remote Access Definition File"), &m_frame);
    // This action stays in the menu for good, hidden when there are entries, because it also marks
    // the place where they are inserted.
    placeholder->setObjectName("RecentRemoteAccessDefinitionFiles");
    placeholder->setEnabled(false);
    file->addAction(placeholder);
    file->addSeparator();
    // The entries are rebuilt each time the menu opens.
    connect(file, &QMenu::aboutToShow, this, [this, file, placeholder] {
        for (QAction* action : m_recentRemoteActions) {
            // Taken out at once, as deleteLater waits for the event loop and the old entries would
            // still show in the menu now opening.
            file->removeAction(action);
            action->deleteLater();
        }
        m_recentRemoteActions.clear();
        const auto& entries = m_recentRemoteFiles->GetEntries();
        placeholder->setVisible(entries.empty());
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            // Entry 0 gets 32964 and entry 15 gets 32979; entry 16 would get 32980, past the
            // range, so the loop ends there.
            const unsigned id = kRecentRemoteFirst + static_cast<unsigned>(i);
            if (id > kRecentRemoteLast) break;
            auto* action = new QAction(QString::fromStdString(m_recentRemoteFiles->GetMenuText(i)), file);
            action->setObjectName(QStringLiteral("Command%1").arg(id));
            action->setStatusTip(tr("Follow this station"));
            // A copy for the handler to keep: opening the file can add to the recent list, which
            // may change the entry that this came from.
            const std::string path = entries[static_cast<size_t>(i)];
            connect(action, &QAction::triggered, this, [this, path, id] {
                OpenRemoteAccessDefinitionFile(path);
                emit m_frame.CommandExecuted(id);
            });
            // Each entry goes directly before the placeholder, thus after the ones inserted
            // earlier, which keeps the list's order.
            file->insertAction(placeholder, action);
            m_recentRemoteActions.push_back(action);
        }
    });
}

void CRemoteViewing::OnOptionsRemoteViewing()
{
    CRemoteViewingDialog dialog(&m_frame);
    dialog.m_bUpdateResultsOnly = m_station->options.remoteUpdateOfResultsOnly;
    dialog.m_nButtonLayout = GetProfileInt("HardwareStatesWindow", "ButtonLayout", 1);
    dialog.m_nInterval = CRemoteViewingDialog::SecondsOfInterval(m_station->options.remoteUpdateInterval);
    // Until here only the dialog's members were filled, so Cancel leaves options, settings and
    // button layout as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    WriteProfileInt("HardwareStatesWindow", "ButtonLayout", dialog.m_nButtonLayout);
    if (m_setHardwareButtonLayout) m_setHardwareButtonLayout(dialog.m_nButtonLayout);
    m_station->options.remoteUpdateOfResultsOnly = dialog.m_bUpdateResultsOnly;
    // The dialog works in seconds and converts both ways. A timer already running keeps its old
    // interval; the new one counts from the next StartRemoteUpdateTimer.
    m_station->options.remoteUpdateInterval = CRemoteViewingDialog::IntervalOfSeconds(dialog.m_nInterval);
    WriteProfileInt("Options", "RemoteUpdateOfResultsOnly", m_station->options.remoteUpdateOfResultsOnly ? 1 : 0);
    WriteProfileInt("Options", "RemoteUpdateInterval", static_cast<int>(m_station->options.remoteUpdateInterval));
    if (CDocumentWindows* windows = m_frame.Documents().GetDocumentWindows()) windows->UpdateAllDocumentViews();
}
