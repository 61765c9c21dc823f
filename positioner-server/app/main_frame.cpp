/*
 * Builds the server's main window: menus, a tool bar and an MDI area holding a subwindow for each
 * document frame added. Commands are registered by number, act on the active document and end in
 * UpdateCommands, which derives their enabled and checked states from that document. m_windows
 * maps subwindows to documents and serves lookup, activation and closing alike. Making and closing
 * documents is left to the onFileNew and onCloseDocument callbacks: a user's close becomes a
 * queued request, and RemoveDocumentFrame does the actual removal.
 */
#include "positioner-server/app/main_frame.h"

#include "positioner-server/app/tovadrex_dialogs.h"
#include "positioner-server/app/tovadrex_document.h"
#include "positioner-server/app/tovadrex_frame.h"
#include "positioner-server/app/tovadrex_view.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace tovadrex {

// Commands must be added before the tool bar and the final UpdateCommands look them up by number.
CMainFrame::CMainFrame()
{
    setWindowTitle("Positioner Server");
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);

    QMenu* file = menuBar()->addMenu("&File");
    AddCommand(file, kFileNew, "&New", [this] { if (onFileNew) onFileNew(); });
    // This close passes through eventFilter too, so the window stays until its document is closed.
    AddCommand(file, kFileClose, "&Close", [this] {
        if (QMdiSubWindow* w = m_mdi->activeSubWindow()) w->close();
    });
    file->addSeparator();
    AddCommand(file, kAppExit, "E&xit", [this] { close(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    AddCommand(edit, kDeleteTraceMessages, "&Delete Trace Messages", [this] {
        if (auto* doc = ActiveDocument()) doc->ClearTrace();
    });

    QMenu* view = menuBar()->addMenu("&View");
    QToolBar* tools = addToolBar("Standard");
    view->addAction(tools->toggleViewAction());
    QAction* statusToggle = view->addAction("&Status Bar");
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    connect(statusToggle, &QAction::toggled, statusBar(), &QWidget::setVisible);

    QMenu* setup = menuBar()->addMenu("&Setup");
    QMenu* ports = setup->addMenu("Comm Port");
    const int portCommands[] = {kCom1, kCom2, kCom3, kCom4, kCom5, kCom6};
    const char* portNames[] = {"COM1", "COM2", "COM3", "COM4", "COM&5", "COM&6"};
    for (int i = 0; i < 6; ++i) {
        // The captured i is the zero-based port index, 0 for COM1 to 5 for COM6; UpdateCommands
        // compares it with GetPortIndex to place the check mark.
        QAction* a = AddCommand(ports, portCommands[i], portNames[i], [this, i] {
            if (auto* doc = ActiveDocument()) doc->SetPortIndex(static_cast<short>(i));
        });
        a->setCheckable(true);
    }
    QAction* level = AddCommand(setup, kMoveAzimuthOnlyWhileLevel, "&Move In Azimuth Only While Level", [this] {
        if (auto* doc = ActiveDocument()) doc->ToggleAzimuthOnlyWhileLevel();
    });
    level->setCheckable(true);

    QMenu* positioner = menuBar()->addMenu("&Positioner");
    AddCommand(positioner, kConnect, "&Connect", [this] {
        if (auto* doc = ActiveDocument()) doc->ConnectSerialPort();
    });
    AddCommand(positioner, kDisconnect, "&Disconnect", [this] {
        if (auto* doc = ActiveDocument()) doc->DisconnectSerialPort();
    });
    AddCommand(positioner, kMoveToPosition, "&Move To Position...", [this] { OnMoveToPosition(); });
    AddCommand(positioner, kGetPosition, "&Get Position", [this] {
        if (auto* doc = ActiveDocument()) doc->ReadPosition();
    });
    AddCommand(positioner, kSendCommand, "&Send Command...", [this] { OnSendCommand(); });

    QMenu* window = menuBar()->addMenu("&Window");
    window->addAction("&Cascade", m_mdi, &QMdiArea::cascadeSubWindows);
    window->addAction("&Tile", m_mdi, &QMdiArea::tileSubWindows);

    QMenu* help = menuBar()->addMenu("&Help");
    AddCommand(help, kAppAbout, "&About Tovadrex...", [this] { OnAbout(); });

    tools->addAction(Action(kFileNew));
    tools->addSeparator();
    tools->addAction(Action(kConnect));
    tools->addAction(Action(kDisconnect));
    tools->addSeparator();
    tools->addAction(Action(kAppAbout));

    statusBar()->showMessage("Ready");
    // Of the document's signals only ConnectionChanged is connected here, so these menus refresh
    // as they open to pick up other changes, such as the port index. The remaining menus hold
    // nothing that UpdateCommands sets.
    for (QMenu* m : {file, edit, setup, positioner}) connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::UpdateCommands);
    resize(640, 480);
    UpdateCommands();
}

QAction* CMainFrame::AddCommand(QMenu* menu, int command, const QString& text, std::function<void()> handler)
{
    QAction* a = menu->addAction(text);
    a->setData(command);
    connect(a, &QAction::triggered, this, [this, handler] {
        handler();
        // Qt has already flipped the mark of a checkable action by now. Refreshing from the
        // document puts it right, for example when the port already in use is chosen again and its
        // mark was just cleared.
        UpdateCommands();
    });
    m_actions.insert(command, a);
    return a;
}

CTovadrexFrame* CMainFrame::AddDocumentFrame(CTovadrexDocument* document)
{
    auto* frame = new CTovadrexFrame(document);
    QMdiSubWindow* sub = m_mdi->addSubWindow(frame);
    // A close must not delete the subwindow: m_windows refers to it until RemoveDocumentFrame
    // takes it out.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->installEventFilter(this);
    sub->setWindowTitle(document->objectName());
    // The entry must exist before the subwindow is shown and activated, because subWindowActivated
    // runs UpdateCommands, which finds the document through this map.
    m_windows.insert(sub, document);
    connect(document, &CTovadrexDocument::ConnectionChanged, this, &CMainFrame::UpdateCommands);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    UpdateCommands();
    return frame;
}

CTovadrexFrame* CMainFrame::FrameOf(CTovadrexDocument* document) const
{
    // The map is keyed by subwindow, so a document is found by searching the values; an unknown
    // one gives null.
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it)
        if (it.value() == document) return qobject_cast<CTovadrexFrame*>(it.key()->widget());
    return nullptr;
}

void CMainFrame::RemoveDocumentFrame(CTovadrexDocument* document)
{
    for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
        if (it.value() != document) continue;
        QMdiSubWindow* sub = it.key();
        // With the entry and then the filter gone, events sent during the removal can't be taken
        // for a user's close. Erasing invalidates the iterator, hence the copied key and the
        // break. removeSubWindow only detaches the subwindow, so it's deleted by hand.
        m_windows.erase(it);
        sub->removeEventFilter(this);
        m_mdi->removeSubWindow(sub);
        delete sub; // takes the frame and its views with it
        break;
    }
    UpdateCommands();
}

CTovadrexDocument* CMainFrame::ActiveDocument() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    // With no subwindow active, the last one created stands in, so commands keep a target while a
    // document window exists.
    if (!sub && !m_mdi->subWindowList().isEmpty()) sub = m_mdi->subWindowList().last();
    return sub ? m_windows.value(sub) : nullptr;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        auto* sub = qobject_cast<QMdiSubWindow*>(watched);
        // Only subwindows still in m_windows have their close held back; others go on to the
        // default handling.
        CTovadrexDocument* doc = sub ? m_windows.value(sub) : nullptr;
        if (doc) {
            // The application removes the window when it closes the document; not from inside
            // the window's own close, which is still running.
            event->ignore();
            // The queued call uses sub merely as a key and looks it up again, since the document
            // may have been removed before the event loop gets here.
            QMetaObject::invokeMethod(this, [this, sub] {
                if (CTovadrexDocument* d = m_windows.value(sub); d && onCloseDocument) onCloseDocument(d);
            }, Qt::QueuedConnection);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateCommands()
{
    CTovadrexDocument* doc = ActiveDocument();
    const bool have = doc != nullptr;
    // Connected implies a document, so the commands that need the line are off without one. The
    // port can be chosen only while disconnected, and each read of doc below sits behind have,
    // which guards against null.
    const bool connected = have && doc->IsConnected();
    const int portCommands[] = {kCom1, kCom2, kCom3, kCom4, kCom5, kCom6};
    for (int i = 0; i < 6; ++i) {
        QAction* a = Action(portCommands[i]);
        a->setEnabled(have && !connected);
        a->setChecked(have && doc->GetPortIndex() == i);
    }
    Action(kFileClose)->setEnabled(have);
    Action(kDeleteTraceMessages)->setEnabled(have);
    Action(kMoveAzimuthOnlyWhileLevel)->setEnabled(have);
    Action(kMoveAzimuthOnlyWhileLevel)->setChecked(have && doc->GetAzimuthOnlyWhileLevel());
    Action(kConnect)->setEnabled(have && !connected);
    for (int c : {kDisconnect, kMoveToPosition, kGetPosition, kSendCommand}) Action(c)->setEnabled(connected);
}

void CMainFrame::OnMoveToPosition()
{
    // The dialog's nested event loop can close documents, so doc is afterwards compared by address
    // and used only if it is still the active one. The view is fetched again for the same reason.
    CTovadrexDocument* doc = ActiveDocument();
    if (!doc || !doc->GetView()) return;
    CTovadrexView* view = doc->GetView();
    CPositionDialog dialog(view->GetCurrentAzimuth(), view->GetCurrentElevation(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The document may have gone while the dialog was open.
    if (ActiveDocument() == doc && doc->GetView())
        doc->GetView()->MoveToPosition(dialog.Azimuth(), dialog.Elevation(), false, doc->GetAzimuthOnlyWhileLevel());
}

void CMainFrame::OnSendCommand()
{
    CTovadrexDocument* doc = ActiveDocument();
    if (!doc || !doc->GetView()) return;
    CCommandStringDialog dialog(this);
    // If another document has become active meanwhile, the typed command is dropped rather than
    // sent to it.
    if (dialog.exec() == QDialog::Accepted && ActiveDocument() == doc && doc->GetView())
        doc->GetView()->SendCommandString(dialog.Command());
}

void CMainFrame::OnAbout()
{
    CAboutDialog about(this);
    about.exec();
}

} // namespace tovadrex
