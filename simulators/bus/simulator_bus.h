#pragma once
// A device server on the session bus as the station expects one, for the simulators. Server
// "X" owns the bus name "X.Document" and the object "/X":
//   /X              interface "X.Document": CreateDocument() -> o
//                   interface "X.Simulator": the simulator's control methods
//   /X/Document<n>  interface "X.Document": the server's methods and Release()
// A document is released by Release() or when the client that made it leaves the bus. Started
// by bus activation, the server ends with its last document.
//
// Any method of the "X.Document" interface can be given a fault: "refuse" (an error reply),
// "slow" (the reply comes after the given milliseconds), "silent" (no reply at all), "exit"
// (the process ends at once, without a reply), "absent" (UnknownMethod, as from a server
// without it) or "hold" (the call is carried out, its reply kept until ReleaseHeld: a test sees
// what its caller does while the answer is on its way, however slow the machine). A method that answers several others' values at once (a device's whole state)
// takes the fault of the first of them that has one, as if they were asked in turn. A call
// whose arguments do not match the method's signature gets InvalidArgs; an unknown method
// UnknownMethod. The calls of each document method are counted.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

class QDBusServiceWatcher;

// Thrown by a method handler to answer with a bus error.
class CSimulatorError : public std::runtime_error {
public:
    CSimulatorError(QString name, const QString& message)
        : std::runtime_error(message.toStdString()), m_name(std::move(name)) {}
    const QString& Name() const { return m_name; }

private:
    QString m_name;
};

// Ends the process with the status given once the bus daemon has read every message this
// connection sent before: Qt writes them from its own thread, so an _exit right after a send may
// lose replies and signals a client is owed (a server that "dies" mid-collection still sent
// what came before).
[[noreturn]] void ExitAfterWhatWasSent(const QDBusConnection& bus, int status);

using BusMethodHandler = std::function<QList<QVariant>(const QList<QVariant>& args)>;

class CSimulatorBus : public QDBusVirtualObject {
    Q_OBJECT
public:
    enum class Fault { None, Refuse, Slow, Silent, Exit, Absent, Hold };

    CSimulatorBus(const QString& serverName, QObject* parent = nullptr);
    ~CSimulatorBus() override;

    const QString& ServerName() const { return m_serverName; }
    QString ServiceName() const { return m_serverName + ".Document"; }
    QString ControlInterface() const { return m_serverName + ".Simulator"; }

    // A method of every document (interface "X.Document"), with its argument and answer
    // signatures.
    // A method that answers the values of other methods (covers) takes their faults too.
    void AddDocumentMethod(const QString& name, const QString& in, const QString& out, BusMethodHandler handler,
                           const QStringList& covers = {});
    // A method of the control interface "X.Simulator" on "/X".
    void AddControlMethod(const QString& name, const QString& in, const QString& out, BusMethodHandler handler);

    // Registers the object tree and the bus name; false (with the reason) when it cannot.
    bool Register(const QDBusConnection& bus, QString* error = nullptr);
    // The process ends when the last document is released.
    void SetExitWhenUnused(bool on) { m_exitWhenUnused = on; }

    // Fault names: "none", "refuse", "slow", "silent", "exit", "absent", "hold". False for an
    // unknown name or method.
    bool SetMethodFault(const QString& method, const QString& fault, int milliseconds);
    // Clears the faults; the replies held are sent (no caller is left waiting for ever).
    void ClearMethodFaults();
    // The methods of the calls whose replies are held now, oldest first.
    QStringList GetHeldCalls() const;
    // Sends the replies of the count oldest held calls (all of them when count < 0), in the order
    // the calls came; how many were sent.
    int ReleaseHeld(int count);
    static bool ParseFault(const QString& name, Fault& fault);

    int GetDocumentCount() const { return m_documents.size(); }
    // The calls a document method has had (answered or not).
    int GetMethodCalls(const QString& method) const { return m_calls.value(method); }
    // The call whose handler runs now (for a server that answers its caller by its address).
    const QDBusMessage& CurrentCall() const { return m_currentCall; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    struct SMethod {
        QString in, out;
        BusMethodHandler handler;
        QStringList covers;
    };
    struct SFault {
        Fault fault = Fault::None;
        int milliseconds = 0;
    };

    QString RootPath() const { return "/" + m_serverName; }
    // faulted: the method whose fault applies (the called one or one it covers).
    void Reply(const QDBusMessage& message, const QDBusConnection& connection, const SMethod& method,
               const SFault& fault, const QString& faulted);
    // The fault of a document method, or of the first method it covers that has one.
    SFault FaultOf(const QString& name, const SMethod& method, QString& faulted) const;
    void ReleaseDocument(const QString& path);
    void ReleaseOwner(const QString& owner);
    static QString InterfaceXml(const QString& name, const QMap<QString, SMethod>& methods);

    QString m_serverName;
    QMap<QString, SMethod> m_documentMethods;
    QMap<QString, SMethod> m_controlMethods;
    QMap<QString, SFault> m_faults;
    QMap<QString, int> m_calls;
    struct SHeld {
        QString method;
        QDBusConnection connection;
        QDBusMessage reply;
    };
    QList<SHeld> m_held;
    QMap<QString, QString> m_documents; // path -> owner's unique name
    int m_nextDocument = 1;
    bool m_exitWhenUnused = false;
    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher = nullptr;
    QDBusMessage m_currentCall;
};
