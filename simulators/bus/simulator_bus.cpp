/*
 * Serves a whole tree of D-Bus objects from one virtual object. handleMessage picks a method by
 * path, interface and member, and Reply applies the injected fault, runs the handler and then
 * sends, delays, holds or drops the answer. Documents are no objects of their own, just paths in
 * m_documents mapped to the client that made them; Release or that client's leaving the bus
 * removes them. Methods have to be added before faults are set, as SetMethodFault turns down names
 * it does not know.
 */
#include "simulators/bus/simulator_bus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
const QString kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
const QString kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
const QString kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
const QString kRefused = "Sorvane.Simulator.Error.Refused";
const QString kIntrospectable = "org.freedesktop.DBus.Introspectable";
} // namespace

// m_bus starts as an unconnected placeholder, since QDBusConnection has no default constructor;
// Register puts the real connection in its place, and until then the destructor has nothing to
// unregister.
CSimulatorBus::CSimulatorBus(const QString& serverName, QObject* parent)
    : QDBusVirtualObject(parent), m_serverName(serverName), m_bus(QString())
{
    // The handler does nothing because handleMessage carries out Release itself. The entry is
    // there so that the call passes the lookup and the signature check and shows up in
    // introspection.
    AddDocumentMethod("Release", "", "", [](const QList<QVariant>&) { return QList<QVariant>{}; });
}

CSimulatorBus::~CSimulatorBus()
{
    if (m_bus.isConnected()) {
        m_bus.unregisterObject(RootPath(), QDBusConnection::UnregisterTree);
        m_bus.unregisterService(ServiceName());
    }
}

void CSimulatorBus::AddDocumentMethod(const QString& name, const QString& in, const QString& out,
                                      BusMethodHandler handler, const QStringList& covers)
{
    m_documentMethods.insert(name, SMethod{in, out, std::move(handler), covers});
}

void CSimulatorBus::AddControlMethod(const QString& name, const QString& in, const QString& out,
                                     BusMethodHandler handler)
{
    m_controlMethods.insert(name, SMethod{in, out, std::move(handler), {}});
}

bool CSimulatorBus::Register(const QDBusConnection& bus, QString* error)
{
    m_bus = bus;
    if (!m_bus.isConnected()) {
        if (error) *error = "no session bus";
        return false;
    }
    // SubPath makes this object answer for every path below the root too, so a new document needs
    // no registration.
    if (!m_bus.registerVirtualObject(RootPath(), this, QDBusConnection::SubPath)) {
        if (error) *error = "cannot register " + RootPath();
        return false;
    }
    // The name is claimed after the object, so that a client waiting for the name finds the tree
    // in place. If the name is taken, the tree is withdrawn again.
    if (!m_bus.registerService(ServiceName())) {
        m_bus.unregisterObject(RootPath(), QDBusConnection::UnregisterTree);
        if (error) *error = ServiceName() + " is taken";
        return false;
    }
    // The watcher starts with no names to watch; CreateDocument adds each client as it makes a
    // document.
    m_watcher = new QDBusServiceWatcher(this);
    m_watcher->setConnection(m_bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &CSimulatorBus::ReleaseOwner);
    return true;
}

// Case does not matter in the name. On false, fault keeps the value it had.
bool CSimulatorBus::ParseFault(const QString& name, Fault& fault)
{
    static const QMap<QString, Fault> kFaults{{"none", Fault::None},     {"refuse", Fault::Refuse},
                                              {"slow", Fault::Slow},     {"silent", Fault::Silent},
                                              {"exit", Fault::Exit},     {"absent", Fault::Absent},
                                              {"hold", Fault::Hold}};
    const auto it = kFaults.find(name.toLower());
    if (it == kFaults.end()) return false;
    fault = *it;
    return true;
}

bool CSimulatorBus::SetMethodFault(const QString& method, const QString& fault, int milliseconds)
{
    Fault kind = Fault::None;
    if (!ParseFault(fault, kind)) return false;
    if (method != "CreateDocument" && !m_documentMethods.contains(method)) return false;
    // "none" removes the entry instead of storing it: a stored None would make FaultOf stop at the
    // method itself and hide the faults of the methods it covers.
    if (kind == Fault::None) m_faults.remove(method);
    else m_faults.insert(method, SFault{kind, milliseconds});
    return true;
}

void CSimulatorBus::ClearMethodFaults()
{
    m_faults.clear();
    ReleaseHeld(-1);
}

QStringList CSimulatorBus::GetHeldCalls() const
{
    QStringList methods;
    for (const SHeld& held : m_held)
        methods.push_back(held.method);
    return methods;
}

int CSimulatorBus::ReleaseHeld(int count)
{
    // With three replies held, a count of 2 sends two and leaves one, 5 sends three, and -1 sends
    // all three.
    const int released = count < 0 ? static_cast<int>(m_held.size()) : std::min(count, static_cast<int>(m_held.size()));
    for (int k = 0; k < released; ++k) {
        SHeld held = m_held.takeFirst();
        held.connection.send(held.reply);
    }
    return released;
}

// True means the call has been dealt with, error replies included. False hands it back to Qt,
// which answers the standard interfaces and takes the introspection text from introspect().
bool CSimulatorBus::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString iface = message.interface();
    if (iface == kIntrospectable || iface.startsWith("org.freedesktop.DBus.")) return false;
    const QString path = message.path();
    const QString name = message.member();
    auto refuse = [&](const QString& error, const QString& text) {
        connection.send(message.createErrorReply(error, text));
        return true;
    };

    if (path == RootPath()) {
        // D-Bus lets a caller leave out the interface. The name alone then decides, and control
        // methods are looked up before CreateDocument.
        const bool control = iface == ControlInterface() || (iface.isEmpty() && m_controlMethods.contains(name));
        if (control) {
            const auto it = m_controlMethods.find(name);
            if (it == m_controlMethods.end()) return refuse(kUnknownMethod, "No method " + name + " in " + iface);
            // The empty SFault keeps injected faults away from control methods, so the calls that
            // set and clear faults go on working.
            Reply(message, connection, *it, SFault{}, name);
            return true;
        }
        if ((iface.isEmpty() || iface == ServiceName()) && name == "CreateDocument") {
            static const SMethod create{"", "o", {}, {}};
            const SFault fault = m_faults.value(name);
            if (message.signature() != "") return refuse(kInvalidArgs, "CreateDocument takes no arguments");
            SMethod made = create;
            // Built anew for each call to capture the caller's unique bus name as owner. It runs
            // inside Reply, so a refused or silent CreateDocument makes no document, while a held
            // or slow one has already made it.
            made.handler = [this, owner = message.service()](const QList<QVariant>&) {
                // Numbers are not reused: after /X/Document1 is released the next one is still
                // /X/Document2, so a stale path cannot reach a newer document.
                const QString documentPath = RootPath() + "/Document" + QString::number(m_nextDocument++);
                m_documents.insert(documentPath, owner);
                if (!owner.isEmpty() && m_watcher && !m_watcher->watchedServices().contains(owner))
                    m_watcher->addWatchedService(owner);
                return QList<QVariant>{QVariant::fromValue(QDBusObjectPath(documentPath))};
            };
            Reply(message, connection, made, fault, name);
            return true;
        }
        return refuse(kUnknownMethod, "No method " + name + " on " + path);
    }

    if (!m_documents.contains(path)) return refuse(kUnknownObject, "No document " + path);
    if (!iface.isEmpty() && iface != ServiceName()) return refuse(kUnknownMethod, "No interface " + iface);
    const auto it = m_documentMethods.find(name);
    if (it == m_documentMethods.end()) return refuse(kUnknownMethod, "No method " + name + " in " + ServiceName());
    // Counted before the signature check, so a call with the wrong arguments counts as well; one
    // to an unknown document or method does not.
    ++m_calls[name];
    if (message.signature() != it->in)
        return refuse(kInvalidArgs, name + " takes '" + it->in + "', not '" + message.signature() + "'");
    if (name == "Release") {
        // The reply goes out first, because removing the last document may queue the end of the
        // process.
        connection.send(message.createReply());
        ReleaseDocument(path);
        return true;
    }
    QString faulted;
    const SFault fault = FaultOf(name, *it, faulted);
    Reply(message, connection, *it, fault, faulted);
    return true;
}

// The method's own fault wins; otherwise the order of covers decides. With covers {"First",
// "Second"} and a fault on "Second" alone, faulted becomes "Second", and the error text names that
// method.
CSimulatorBus::SFault CSimulatorBus::FaultOf(const QString& name, const SMethod& method, QString& faulted) const
{
    faulted = name;
    if (m_faults.contains(name)) return m_faults.value(name);
    for (const QString& covered : method.covers) {
        if (!m_faults.contains(covered)) continue;
        faulted = covered;
        return m_faults.value(covered);
    }
    return {};
}

// Exit, Silent, Refuse and Absent act before the handler, so the call changes nothing in the
// simulator. Slow and Hold act after it: the effect is in place while the caller still waits.
void CSimulatorBus::Reply(const QDBusMessage& message, const QDBusConnection& connection, const SMethod& method,
                          const SFault& fault, const QString& faulted)
{
    switch (fault.fault) {
    case Fault::Exit:
        // Does not return, so control cannot run on into the Silent case.
        ExitAfterWhatWasSent(connection, 3);
    case Fault::Silent:
        return;
    case Fault::Refuse:
        connection.send(message.createErrorReply(kRefused, faulted + " refused by the simulator"));
        return;
    case Fault::Absent:
        connection.send(message.createErrorReply(kUnknownMethod, "No method " + faulted + " in " + ServiceName()));
        return;
    default:
        break;
    }
    // Document methods and CreateDocument were checked by handleMessage; for control methods this
    // is the only check, and handlers rely on it for the number and types of their arguments.
    if (message.signature() != method.in) {
        connection.send(message.createErrorReply(kInvalidArgs, message.member() + " takes '" + method.in + "'"));
        return;
    }
    QDBusMessage reply;
    // A handler reports failure by throwing CSimulatorError; other exceptions are not caught here.
    // m_currentCall is valid just while the handler runs.
    try {
        m_currentCall = message;
        reply = message.createReply(method.handler(message.arguments()));
    } catch (const CSimulatorError& e) {
        reply = message.createErrorReply(e.Name(), QString::fromStdString(e.what()));
    }
    m_currentCall = QDBusMessage();
    // A caller that wants no reply still had its call carried out, but nothing is sent or held for
    // it.
    if (message.isReplyRequired() == false) return;
    if (fault.fault == Fault::Hold) {
        m_held.push_back(SHeld{message.member(), connection, reply});
        return;
    }
    if (fault.fault == Fault::Slow && fault.milliseconds > 0) {
        // The timer fires after this function has returned, so it needs its own copy of the
        // connection. The event loop stays free meanwhile, and later calls may be answered first.
        // A delay of 0 is answered at once below.
        QDBusConnection bus = connection;
        QTimer::singleShot(fault.milliseconds, this, [bus, reply]() mutable { bus.send(reply); });
        return;
    }
    connection.send(reply);
}

void CSimulatorBus::ReleaseDocument(const QString& path)
{
    // A path already gone ends here, so the exit is queued only by a real removal. A server that
    // has not made a document yet therefore keeps running.
    if (!m_documents.remove(path)) return;
    // The zero timer lets the current message be finished before the event loop ends.
    if (m_exitWhenUnused && m_documents.isEmpty())
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

void CSimulatorBus::ReleaseOwner(const QString& owner)
{
    // The paths are collected first because ReleaseDocument changes the map.
    const QStringList paths = m_documents.keys(owner);
    if (m_watcher) m_watcher->removeWatchedService(owner);
    for (const QString& path : paths) ReleaseDocument(path);
}

QString CSimulatorBus::InterfaceXml(const QString& name, const QMap<QString, SMethod>& methods)
{
    QString xml = "  <interface name=\"" + name + "\">\n";
    for (auto it = methods.begin(); it != methods.end(); ++it) {
        xml += "    <method name=\"" + it.key() + "\">\n";
        int n = 0;
        for (QChar c : it->in) xml += "      <arg name=\"a" + QString::number(n++) + "\" type=\"" + c + "\" direction=\"in\"/>\n";
        for (QChar c : it->out) xml += "      <arg type=\"" + QString(c) + "\" direction=\"out\"/>\n";
        xml += "    </method>\n";
    }
    return xml + "  </interface>\n";
}

QString CSimulatorBus::introspect(const QString& path) const
{
    if (path == RootPath()) {
        QMap<QString, SMethod> factory;
        factory.insert("CreateDocument", SMethod{"", "o", {}, {}});
        QString xml = InterfaceXml(ServiceName(), factory) + InterfaceXml(ControlInterface(), m_controlMethods);
        // Child names are relative to the root: for "/X" the first three characters go, and
        // "/X/Document4" is listed as "Document4".
        for (const QString& document : m_documents.keys())
            xml += "  <node name=\"" + document.mid(RootPath().size() + 1) + "\"/>\n";
        return xml;
    }
    if (m_documents.contains(path)) return InterfaceXml(ServiceName(), m_documentMethods);
    return {};
}

void ExitAfterWhatWasSent(const QDBusConnection& bus, int status)
{
    // The daemon reads one connection's messages in order: its answer to a call sent last means
    // it has every one sent before.
    QDBusConnection connection(bus);
    // The result is ignored: if no answer comes within 30 seconds, the process ends all the same.
    connection.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus.Peer", "Ping"),
                    QDBus::Block, 30000);
    // _exit runs no destructors or exit handlers and flushes no stdio buffers, so pending output
    // is written here.
    std::fflush(nullptr);
    ::_exit(status);
}
