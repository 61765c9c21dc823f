/*
 * Turns a CSimulatorBus and a clock into a complete simulator process. RunSimulatorProgram parses
 * the arguments, builds the host, lets the caller's bind add the device's methods, applies the
 * faults of the INI file, registers on the session bus and runs the event loop. The order matters:
 * faults name methods, so bind goes before them, and registration comes last so that no client
 * meets a half-built server. Control methods are lambdas that read their arguments by position and
 * throw CSimulatorError, which the bus sends back as an error reply.
 */
#include "simulators/bus/simulator_host.h"
#include "platform/console_request.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <iostream>

namespace {
const QString kHostInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";

// The bus checks the signature before a handler runs, so this throws when a handler reads past the
// arguments it declared. The reference points into args and is valid only as long as that list.
const QVariant& Argument(const QList<QVariant>& args, int index)
{
    if (index < 0 || index >= args.size()) throw CSimulatorError(kHostInvalidArgs, "missing argument");
    return args[index];
}
} // namespace

// Starts at 1 to skip the program name. An option that needs a value but stands last falls through
// to the usage error. On false, options may already hold the values read so far.
bool ParseSimulatorArguments(const QStringList& arguments, SSimulatorOptions& options, QString& error)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--bus-activated") {
            options.busActivated = true;
        } else if (a == "--time-scale" && i + 1 < arguments.size()) {
            bool ok = false;
            // The increment consumes the value, so the loop does not take it for an option.
            options.timeScale = arguments[++i].toDouble(&ok);
            if (!ok || options.timeScale <= 0.0) {
                error = "the time scale must be a number above 0";
                return false;
            }
        } else if (a == "--config" && i + 1 < arguments.size()) {
            options.configPath = arguments[++i];
        } else {
            error = "usage: " + arguments.value(0) + " [--time-scale S] [--bus-activated] [--config FILE]";
            return false;
        }
    }
    return true;
}

std::string SimulatorUsage(const std::string& program, const QString& serverName, const QString& iniFileName)
{
    return "Usage: " + program + " [--time-scale S] [--bus-activated] [--config FILE]\n" + "       " + program +
           " --help | --version\n"
           "\n"
           "The simulated device server \"" +
           serverName.toStdString() +
           ".Document\" on the session bus, for the station's tests and its demo.\n"
           "\n"
           "  --time-scale S     runs the device's clock S times as fast (above 0)\n"
           "  --bus-activated    started by the bus: ends when its last client is gone\n"
           "  --config FILE      reads settings and faults from FILE instead of\n"
           "                     $XDG_CONFIG_HOME/sorvane-sim/" +
           iniFileName.toStdString() +
           "\n"
           "  --help             prints this text\n"
           "  --version          prints the version\n";
}

QString DefaultSimulatorIniPath(const QString& fileName)
{
    // A variable set to nothing counts as unset. With home /home/user and no variable, the file is
    // looked for in /home/user/.config/sorvane-sim.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    return base + "/sorvane-sim/" + fileName;
}

CSimulatorHost::CSimulatorHost(const QString& serverName, const QString& iniFileName, const SSimulatorOptions& options)
    : m_bus(serverName), m_options(options)
{
    const QString path = options.configPath.isEmpty() ? DefaultSimulatorIniPath(iniFileName) : options.configPath;
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // The command line wins over the INI file, and 1.0 applies when neither gives a rate. An
    // option value not above 0 counts as not given; an INI value of 0 or less, or one that is no
    // number, is ignored by SetTimeScale.
    const double scale = options.timeScale > 0.0 ? options.timeScale
                                                 : m_settings->value("Simulator/TimeScale", 1.0).toDouble();
    m_clock.SetTimeScale(scale);
    m_bus.SetExitWhenUnused(options.busActivated);
    AddCommonControlMethods();
}

bool CSimulatorHost::IsStartFailure() const { return m_settings->value("Simulator/StartFailure", false).toBool(); }

void CSimulatorHost::AddCommonControlMethods()
{
    // The milliseconds must be sent even for faults that do not use them, as the signature has to
    // match.
    m_bus.AddControlMethod("SetMethodFault", "ssi", "", [this](const QList<QVariant>& args) {
        if (!m_bus.SetMethodFault(ArgumentString(args, 0), ArgumentString(args, 1), ArgumentInt(args, 2)))
            throw CSimulatorError(kHostInvalidArgs, "unknown method or fault");
        return QList<QVariant>{};
    });
    // A method never called, or an unknown one, gives 0 and no error.
    m_bus.AddControlMethod("GetMethodCalls", "s", "i", [this](const QList<QVariant>& args) {
        return QList<QVariant>{m_bus.GetMethodCalls(ArgumentString(args, 0))};
    });
    m_bus.AddControlMethod("GetHeldCalls", "", "as", [this](const QList<QVariant>&) {
        return QList<QVariant>{m_bus.GetHeldCalls()};
    });
    // A negative count releases every held reply; the answer is the number sent.
    m_bus.AddControlMethod("ReleaseHeld", "i", "i", [this](const QList<QVariant>& args) {
        return QList<QVariant>{m_bus.ReleaseHeld(ArgumentInt(args, 0))};
    });
    // Clears method faults and sends held replies; device faults set through SetFault are not
    // touched.
    m_bus.AddControlMethod("ClearFaults", "", "", [this](const QList<QVariant>&) {
        m_bus.ClearMethodFaults();
        return QList<QVariant>{};
    });
    m_bus.AddControlMethod("SetTimeScale", "d", "", [this](const QList<QVariant>& args) {
        const double scale = ArgumentDouble(args, 0);
        // CSimulatorClock would silently ignore such a rate, so it is refused here for the caller
        // to notice. NaN fails the comparison too.
        if (!(scale > 0.0)) throw CSimulatorError(kHostInvalidArgs, "the time scale must be above 0");
        m_clock.SetTimeScale(scale);
        return QList<QVariant>{};
    });
    m_bus.AddControlMethod("GetTimeScale", "", "d", [this](const QList<QVariant>&) {
        return QList<QVariant>{m_clock.GetTimeScale()};
    });
    m_bus.AddControlMethod("Quit", "", "", [](const QList<QVariant>&) {
        // Deferred so that the handler returns and the reply to Quit is sent before the event loop
        // ends.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        return QList<QVariant>{};
    });
}

// Each key is a method name and each value a fault with optional milliseconds: "slow:500" delays
// replies by half a second, and "refuse" has no second section, which reads as 0. An entry the bus
// rejects is reported and skipped, and the start goes on.
void CSimulatorHost::ApplyIniMethodFaults()
{
    m_settings->beginGroup("MethodFaults");
    for (const QString& method : m_settings->childKeys()) {
        const QString value = m_settings->value(method).toString();
        const QString fault = value.section(':', 0, 0);
        const int milliseconds = value.section(':', 1, 1).toInt();
        if (!m_bus.SetMethodFault(method, fault, milliseconds))
            std::fprintf(stderr, "%s: ignoring the fault \"%s\" of %s\n", qPrintable(m_bus.ServerName()),
                         qPrintable(value), qPrintable(method));
    }
    m_settings->endGroup();
}

bool CSimulatorHost::Register()
{
    QString error;
    if (m_bus.Register(QDBusConnection::sessionBus(), &error)) return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(m_bus.ServiceName()), qPrintable(error));
    return false;
}

// Returns 2 for bad arguments, 1 when the start is refused by the INI file or registration fails,
// and otherwise the status of the event loop, or 0 after a console answer.
int RunSimulatorProgram(int argc, char** argv, const QString& serverName, const QString& iniFileName,
                        const std::function<void(CSimulatorHost&)>& bind)
{
    // Help and version at a console: before the bus, the INI file or the event loop.
    const std::string program = serverName.toLower().toStdString() + "-sim";
    if (AnswerConsoleRequest(argc, argv, program, SimulatorUsage(program, serverName, iniFileName), std::cout)) return 0;
    QCoreApplication app(argc, argv);
    SSimulatorOptions options;
    QString error;
    if (!ParseSimulatorArguments(app.arguments(), options, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // Declared after app and so destroyed before it: the bus object unregisters while the
    // application still exists.
    CSimulatorHost host(serverName, iniFileName, options);
    if (host.IsStartFailure()) {
        std::fprintf(stderr, "%s: not starting (StartFailure in the INI file)\n", qPrintable(serverName));
        return 1;
    }
    // Has to precede ApplyIniMethodFaults, which would reject faults of methods not added yet.
    bind(host);
    host.ApplyIniMethodFaults();
    if (!host.Register()) return 1;
    // A simulator outlives no bus: when its session bus ends, so does it.
    QTimer watchdog;
    // sessionBus() returns the same shared connection each time, so once that is lost, the next
    // check, at most about a second later, ends the program.
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (!QDBusConnection::sessionBus().isConnected()) QCoreApplication::exit(0);
    });
    watchdog.start(1000);
    return app.exec();
}

// Both callbacks return false for a name they do not know, which becomes InvalidArgs. They are
// copied into the handlers, so whatever they refer to must live as long as the bus can call them.
void AddFaultAndParameterMethods(CSimulatorBus& bus, const std::function<bool(const std::string&, bool)>& setFault,
                                 const std::function<bool(const std::string&, double)>& setParameter)
{
    bus.AddControlMethod("SetFault", "sb", "", [setFault](const QList<QVariant>& args) {
        if (!setFault(ArgumentString(args, 0).toStdString(), ArgumentBool(args, 1)))
            throw CSimulatorError(kHostInvalidArgs, "unknown fault " + ArgumentString(args, 0));
        return QList<QVariant>{};
    });
    // Without a setParameter callback the method is not added, and callers get UnknownMethod.
    if (!setParameter) return;
    bus.AddControlMethod("SetParameter", "sd", "", [setParameter](const QList<QVariant>& args) {
        if (!setParameter(ArgumentString(args, 0).toStdString(), ArgumentDouble(args, 1)))
            throw CSimulatorError(kHostInvalidArgs, "unknown parameter " + ArgumentString(args, 0));
        return QList<QVariant>{};
    });
}

// These four convert and do not check types: QVariant turns text that is no number into 0. The
// signature declared with the method is what guarantees the right type.
QString ArgumentString(const QList<QVariant>& args, int index) { return Argument(args, index).toString(); }
double ArgumentDouble(const QList<QVariant>& args, int index) { return Argument(args, index).toDouble(); }
bool ArgumentBool(const QList<QVariant>& args, int index) { return Argument(args, index).toBool(); }
int ArgumentInt(const QList<QVariant>& args, int index) { return Argument(args, index).toInt(); }
