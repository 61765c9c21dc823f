#include "positioner-server/app/tovadrex_app.h"

#include "platform/atomic_file.h"
#include "positioner-server/app/main_frame.h"
#include "positioner-server/app/tovadrex_bus.h"
#include "positioner-server/app/tovadrex_document.h"
#include "positioner-server/app/tovadrex_frame.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

CTovadrexCommandLine CTovadrexCommandLine::Parse(const QStringList& arguments)
{
    CTovadrexCommandLine out;
    for (const QString& a : arguments) {
        if (a.size() < 2 || (a[0] != '/' && a[0] != '-')) continue;
        const QString flag = a.mid(1);
        if (flag.compare("Automation", Qt::CaseInsensitive) == 0 || flag.compare("Embedding", Qt::CaseInsensitive) == 0)
            out.startedByBus = true;
    }
    const QString upper = arguments.join(' ').toUpper();
    for (const char* s : {"/REGISTER", "-REGISTER", "/REGSERVER", "-REGSERVER", "/UNREGSERVER", "-UNREGSERVER"})
        if (upper.contains(s)) out.registrationSwitch = true;
    out.unregister = upper.contains("/UNREGSERVER") || upper.contains("-UNREGSERVER");
    return out;
}

MessageIcon EffectiveMessageIcon(MessageButtons buttons, MessageIcon icon)
{
    if (icon != MessageIcon::None) return icon;
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel: return MessageIcon::Exclamation;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return MessageIcon::Question;
    }
    return MessageIcon::None;
}

CTovadrexApp::CTovadrexApp(const QStringList& arguments, QObject* parent)
    : QObject(parent), m_commandLine(CTovadrexCommandLine::Parse(arguments)),
      m_boxLog({}, {}, [this] { return CanShowBoxes(); })
{
}

CTovadrexApp::~CTovadrexApp()
{
    while (!m_documents.isEmpty()) DestroyDocument(m_documents.last());
    if (m_busRegistered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject("/Tovadrex");
        bus.unregisterService(kServiceName);
    }
}

bool CTovadrexApp::InitInstance(int& exitCode)
{
    exitCode = 0;
    if (m_installInteraction) m_interaction = std::make_unique<CScopedUserInteraction>(*this);

    m_mainFrame = std::make_unique<tovadrex::CMainFrame>();
    m_mainFrame->onFileNew = [this] { NewDocument(); };
    m_mainFrame->onCloseDocument = [this](CTovadrexDocument* doc) { return CloseDocument(doc); };

    if (m_commandLine.startedByBus) {
        // Hidden, with no document: clients make them.
        if (m_useBus && !RegisterOnBus()) {
            std::fprintf(stderr, "tovadrex: cannot register %s on the session bus\n", kServiceName);
            exitCode = 1;
            return false;
        }
        // Started for a call that made no document (say, to an object of an earlier run):
        // nothing would ever end the program, so it ends by itself.
        QTimer::singleShot(kIdleExitMs, this, [this] {
            if (m_documents.isEmpty()) QCoreApplication::quit();
        });
        return true;
    }

    const bool registered = m_commandLine.unregister ? RemoveServiceFile()
                                                     : WriteServiceFile(QCoreApplication::applicationFilePath());
    if (!registered) std::fprintf(stderr, "tovadrex: could not update %s\n", qPrintable(ServiceFilePath()));
    if (m_commandLine.registrationSwitch) {
        exitCode = registered ? 0 : 1;
        return false;
    }
    CTovadrexDocument* doc = NewDocument();
    m_mainFrame->show();
    if (m_useBus) {
        if (RegisterOnBus())
            ExportDocument(doc, {}); // reachable by hand too, e.g. with dbus-send
        else
            std::fprintf(stderr, "tovadrex: %s is not available on the session bus\n", kServiceName);
    }
    return true;
}

bool CTovadrexApp::RegisterOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    m_factory = std::make_unique<CTovadrexFactoryBus>(this);
    if (!bus.registerObject("/Tovadrex", m_factory.get(), QDBusConnection::ExportAllSlots)) return false;
    if (!bus.registerService(kServiceName)) {
        bus.unregisterObject("/Tovadrex");
        return false;
    }
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &CTovadrexApp::ReleaseClient);
    m_busRegistered = true;
    return true;
}

CTovadrexDocument* CTovadrexApp::NewDocument()
{
    // A hidden program started by the bus shows no box when its status log cannot be opened.
    auto* doc = new CTovadrexDocument(this, nullptr, [this] { return CanShowBoxes(); });
    doc->setObjectName(QString("Tovadrex%1").arg(m_documents.size() + 1));
    m_documents.append(doc);
    if (m_mainFrame) m_mainFrame->AddDocumentFrame(doc);
    return doc;
}

void CTovadrexApp::DestroyDocument(CTovadrexDocument* document)
{
    if (!m_documents.removeOne(document)) return;
    document->DisconnectSerialPort();
    if (CTovadrexDocumentBus* busObject = m_busDocuments.take(document)) {
        QDBusConnection::sessionBus().unregisterObject(m_busPaths.take(document));
        busObject->deleteLater(); // it may be the object whose call is running
    }
    if (m_mainFrame) m_mainFrame->RemoveDocumentFrame(document);
    document->SetView(nullptr);
    delete document;
}

bool CTovadrexApp::CloseDocument(CTovadrexDocument* document)
{
    if (CTovadrexDocumentBus* busObject = m_busDocuments.value(document); busObject && !busObject->Owner().isEmpty()) {
        SetStatusText("The positioner is in use by a client and stays open.");
        return false;
    }
    DestroyDocument(document);
    return true;
}

QString CTovadrexApp::CreateBusDocument(const QString& owner)
{
    // A client needs one document per positioner it drives: one that only ever makes more (a
    // loop that never releases) is refused, rather than filling the memory with windows.
    if (!owner.isEmpty() && DocumentsHeldBy(owner) >= kMostDocumentsPerClient) return {};
    const QString path = ExportDocument(NewDocument(), owner);
    // A client that left the bus before its watch was in place is not heard leaving: looked at
    // again once its call is over.
    if (m_watcher && !owner.isEmpty())
        QTimer::singleShot(kClientCheckMs, this, [this, owner] {
            QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
            if (bus && !bus->isServiceRegistered(owner).value()) ReleaseClient(owner);
        });
    return path;
}

int CTovadrexApp::DocumentsHeldBy(const QString& owner) const
{
    int held = 0;
    for (auto it = m_busDocuments.begin(); it != m_busDocuments.end(); ++it) held += it.value()->Owner() == owner;
    return held;
}

QString CTovadrexApp::ExportDocument(CTovadrexDocument* doc, const QString& owner)
{
    const QString path = QString("/Tovadrex/Document%1").arg(m_nextDocument++);
    auto* busObject = new CTovadrexDocumentBus(this, doc, owner);
    QDBusConnection::sessionBus().registerObject(path, busObject, QDBusConnection::ExportAllSlots);
    m_busDocuments.insert(doc, busObject);
    m_busPaths.insert(doc, path);
    if (m_watcher && !owner.isEmpty()) m_watcher->addWatchedService(owner);
    return path;
}

void CTovadrexApp::ReleaseBusDocument(CTovadrexDocument* document)
{
    // A document opened by hand belongs to its window, not to a client.
    CTovadrexDocumentBus* busObject = m_busDocuments.value(document);
    if (!busObject || busObject->Owner().isEmpty()) return;
    DestroyDocument(document);
    // Started by the bus: the program ends with its last object, once this reply is out.
    if (m_commandLine.startedByBus && m_documents.isEmpty())
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

void CTovadrexApp::ReleaseClient(const QString& owner)
{
    QList<CTovadrexDocument*> held;
    for (auto it = m_busDocuments.begin(); it != m_busDocuments.end(); ++it)
        if (it.value()->Owner() == owner) held.append(it.key());
    if (m_watcher) m_watcher->removeWatchedService(owner);
    for (CTovadrexDocument* doc : held) ReleaseBusDocument(doc);
}

QString CTovadrexApp::ServiceFilePath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.startsWith('/')) data = QDir::homePath() + "/.local/share";
    return data + "/dbus-1/services/" + kServiceName + ".service";
}

bool CTovadrexApp::WriteServiceFile(const QString& executable)
{
    // The bus reads Exec as a shell would: the path in double quotes, with \ " $ ` escaped, so
    // that a folder with a blank still names the program.
    QString quoted = "\"";
    for (const QChar c : executable) {
        if (c == '\\' || c == '"' || c == '$' || c == '`') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    const QString text = QString("[D-BUS Service]\nName=%1\nExec=%2 -Automation\n").arg(kServiceName, quoted);
    return WriteFileAtomically(ServiceFilePath().toStdString(), text.toStdString());
}

bool CTovadrexApp::RemoveServiceFile()
{
    QFile file(ServiceFilePath());
    return !file.exists() || file.remove();
}

bool CTovadrexApp::CanShowBoxes() const
{
    return !m_commandLine.startedByBus || (m_mainFrame && m_mainFrame->isVisible());
}

MessageAnswer CTovadrexApp::DoMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon)
{
    icon = EffectiveMessageIcon(buttons, icon);
    const MessageAnswer defaultAnswer =
        buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes : MessageAnswer::Ok;
    if (!CanShowBoxes()) {
        // Nobody would see a box, and it would hold the client's call: the log keeps the text.
        m_boxLog.Write(text);
        std::fprintf(stderr, "tovadrex: %s\n", text.c_str());
        return defaultAnswer;
    }
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: qicon = QMessageBox::Information; break;
    case MessageIcon::Exclamation: qicon = QMessageBox::Warning; break;
    case MessageIcon::Error: qicon = QMessageBox::Critical; break;
    case MessageIcon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons qbuttons = QMessageBox::Ok;
    switch (buttons) {
    case MessageButtons::Ok: break;
    case MessageButtons::OkCancel: qbuttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo: qbuttons = QMessageBox::Yes | QMessageBox::No; break;
    case MessageButtons::YesNoCancel: qbuttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    auto* box = new QMessageBox(qicon, kTitle, QString::fromStdString(text), qbuttons);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (buttons == MessageButtons::Ok) {
        // Nothing waits for the answer: the box stays up while the program (and any bus call
        // that raised it) goes on.
        box->setModal(false);
        box->show();
        return MessageAnswer::Ok;
    }
    switch (box->exec()) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Ok;
    }
}

void CTovadrexApp::SetStatusText(const std::string& text)
{
    if (m_mainFrame) m_mainFrame->statusBar()->showMessage(QString::fromStdString(text));
}

MessageAnswer CTovadrexApp::ShowMessageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                           const std::string&)
{
    return DoMessageBox(text, buttons, icon);
}
