/*
 * Connects the station to the session bus from both sides. A starting program calls HandOverOpen,
 * which sends an open command to the station that owns the bus name, or learns that there is none.
 * The running station calls Publish, which exports a CSorvaneDocumentService; its Execute parses
 * incoming texts and passes them to an IDesktopCommands. Release undoes the publication, and the
 * flags for object and name record how much there is to undo.
 */
#include "app/bus/sorvane_document_service.h"

#include "app/shell/kav_app.h"
#include "app/shell/document_commands.h"
#include "app/shell/main_frame.h"
#include "app/windows/document_printing.h"
#include "app/windows/document_windows.h"
#include "platform/status_reporting.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QMetaObject>
#include <QPointer>
#include <QPrinter>

const char* const kSorvaneBusName = "Sorvane.Document";
const char* const kSorvaneBusPath = "/Sorvane";
const char* const kSorvaneBusInterface = "Sorvane.Document";

namespace {
// A running Sorvane answers at once (opens happen after the reply); a station busy in a long
// step may still take a while.
constexpr int kHandOverTimeoutMs = 25000;
} // namespace

// --- the application's commands ------------------------------------------------------------------

bool CApplicationDesktopCommands::IsMainWindowEnabled() const
{
    const CMainFrame* frame = m_app.GetMainFrame();
    // Both tests are needed: a Qt modal dialog blocks the frame's input, yet isEnabled() stays
    // true.
    return frame && frame->isEnabled() && !QApplication::activeModalWidget();
}

void CApplicationDesktopCommands::OpenDocumentFile(const std::string& path)
{
    m_app.ShowMainWindow();
    m_app.OpenDocumentFile(path);
}

bool CApplicationDesktopCommands::PrintDocumentFile(const CDdeCommand& command, std::string& reason)
{
    // As the print commands of the command line: the named printer (printto) or the default one.
    CMainFrame* frame = m_app.GetMainFrame();
    CDocumentWindows* windows = frame ? frame->Documents().GetDocumentWindows() : nullptr;
    QPrinter printer(QPrinter::HighResolution);
    std::string why;
    // Each failing step ends the chain and the text below is built from why; the empty branch
    // leaves why as the printer selection set it. The printer name is empty for a plain print, as
    // the parser fills it for printto alone. The leading :: reaches the free function, which this
    // method's own name would otherwise hide.
    if (!windows)
        why = "the station has no document windows.";
    else if (!SelectCommandLinePrinter(printer, command.printer, why))
        ;
    else if (::PrintDocumentFile(*windows, command.path, printer))
        return true;
    else
        why = "nothing was printed.";
    reason = "Cannot print " + command.path + ": " + why;
    return false;
}

// --- the bus object ------------------------------------------------------------------------------

CSorvaneDocumentService::CSorvaneDocumentService(IDesktopCommands& commands, QObject* parent)
    : QObject(parent), m_commands(commands)
{
}

bool CSorvaneDocumentService::Execute(const QString& text)
{
    // Counted in QString units before any conversion: 519 pass, 520 are refused.
    if (static_cast<size_t>(text.size()) >= kDdeCommandLimit) {
        // An error reply needs a bus message to answer, so a direct call gets just the false.
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("A command of %1 characters or more is not executed.").arg(kDdeCommandLimit));
        return false;
    }
    // This comes before parsing, so even a malformed text is answered true while a dialog is up.
    if (!m_commands.IsMainWindowEnabled())
        return true;  // taken, and left undone while a dialog holds the station
    CDdeCommand command;
    if (!ParseDdeCommand(text.toStdString(), command))
        return false;
    if (command.kind == CDdeCommand::EKind::Open) {
        // The queued call may run after Release has destroyed this service; the guard then makes
        // it do nothing. The path is copied because command is gone by that time.
        QPointer<CSorvaneDocumentService> self(this);
        const std::string path = command.path;
        QMetaObject::invokeMethod(
            this,
            [self, path] {
                if (self)
                    self->m_commands.OpenDocumentFile(path);
            },
            Qt::QueuedConnection);
        return true;
    }
    // Unlike an open, printing runs inside the call, so the caller waits and learns the outcome.
    std::string reason;
    if (m_commands.PrintDocumentFile(command, reason))
        return true;
    ShowStatusMessage(reason, true);
    if (calledFromDBus())
        sendErrorReply(QDBusError::Failed, QString::fromStdString(reason));
    return false;
}

// --- the station's bus seam ----------------------------------------------------------------------

CStationDesktopBus::CStationDesktopBus() = default;

CStationDesktopBus::~CStationDesktopBus() { Release(); }

IDesktopBus::EHandOver CStationDesktopBus::HandOverOpen(const std::string& path, std::string& reason)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return EHandOver::NoRunningStation;  // no session bus: nobody to hand over to
    // A query that fails also reads as false here, and so counts as no running station.
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kSorvaneBusName)).value())
        return EHandOver::NoRunningStation;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kSorvaneBusName),
                                                       QString::fromLatin1(kSorvaneBusPath),
                                                       QString::fromLatin1(kSorvaneBusInterface),
                                                       QStringLiteral("Execute"));
    // The form adds 10 characters to the path: 509 make a text of 519, which is taken, while 510
    // make 520 and bring back an error reply.
    call << QString::fromStdString(MakeOpenCommand(path));
    // Otherwise the bus could launch a program for the name if the owner has just left; this way
    // the call fails and is sorted out below.
    call.setAutoStartService(false);
    // Blocks for up to 25 seconds. A timeout arrives as an error message too and ends as Failed.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The other station ended between the question and the call: this start is the station.
        if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return EHandOver::NoRunningStation;
        reason = "The running Sorvane did not take " + path + ": " + reply.errorMessage().toStdString();
        return EHandOver::Failed;
    }
    // A true means taken, not opened: it also comes back while a dialog holds the other station.
    if (reply.arguments().size() != 1 || !reply.arguments().front().toBool()) {
        reason = "The running Sorvane refused to open " + path + ".";
        return EHandOver::Failed;
    }
    return EHandOver::HandedOver;
}

bool CStationDesktopBus::Publish(std::string& reason)
{
    CKavApp* app = CKavApp::Instance();
    if (!app) {
        reason = "Sorvane is not on the session bus: there is no application.";
        return false;
    }
    // The service keeps a mere reference to its commands, so they are held in a member, declared
    // before m_service and therefore destroyed after it.
    m_ownCommands = std::make_unique<CApplicationDesktopCommands>(*app);
    return Publish(*m_ownCommands, reason);
}

bool CStationDesktopBus::Publish(IDesktopCommands& commands, std::string& reason)
{
    // Dropping an earlier publication first lets Publish be called again.
    Release();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        reason = "Sorvane is not on the session bus: " + bus.lastError().message().toStdString();
        return false;
    }
    m_service = std::make_unique<CSorvaneDocumentService>(commands);
    // The object is exported before the name is claimed, so a caller that finds the name also
    // finds the object.
    if (!bus.registerObject(QString::fromLatin1(kSorvaneBusPath), m_service.get(), QDBusConnection::ExportAllSlots)) {
        reason = "Sorvane cannot publish its object " + std::string(kSorvaneBusPath) + " on the session bus.";
        m_service.reset();
        return false;
    }
    // Set before the name is tried, so that Release takes the object off the bus if the name is
    // already owned.
    m_objectRegistered = true;
    if (!bus.registerService(QString::fromLatin1(kSorvaneBusName))) {
        reason = "Another Sorvane owns " + std::string(kSorvaneBusName) +
                 " on the session bus: the desktop's files go to that one.";
        Release();
        return false;
    }
    m_nameOwned = true;
    return true;
}

void CStationDesktopBus::Release()
{
    // With nothing registered there is no need to touch the session bus.
    if (!m_objectRegistered && !m_nameOwned) {
        m_service.reset();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The reverse of publishing: the name goes first, then the object, and the service is
    // destroyed last because the bus holds a plain pointer to it until it is unregistered.
    if (m_nameOwned)
        bus.unregisterService(QString::fromLatin1(kSorvaneBusName));
    if (m_objectRegistered)
        bus.unregisterObject(QString::fromLatin1(kSorvaneBusPath));
    m_nameOwned = false;
    m_objectRegistered = false;
    m_service.reset();
}
