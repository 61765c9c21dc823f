#pragma once
// What every device simulator program shares: its command line, its INI file, its clock and
// its bus object with the common control methods.
//
//   <sim> [--time-scale S] [--bus-activated] [--config FILE]
//
// The INI file is $XDG_CONFIG_HOME/sorvane-sim/<name>.ini (~/.config when the variable is not
// set) unless --config names another. Its section [Simulator] holds TimeScale (the command
// line wins) and StartFailure (true: the program ends at once with status 1, as a server that
// cannot start); [MethodFaults] holds Method=fault or Method=slow:milliseconds. The device's own
// values are read by the simulator from its sections.
//
// Control methods of every simulator ("X.Simulator" on "/X"): SetMethodFault(s method,
// s fault, i milliseconds), GetMethodCalls(s method) -> i, GetHeldCalls() -> as (the methods
// of the calls whose replies a "hold" fault keeps, oldest first), ReleaseHeld(i count) -> i
// (sends the count oldest held replies, all when below 0; how many), ClearFaults() (the held
// replies sent), SetTimeScale(d), GetTimeScale() -> d, Quit().
// --bus-activated (the service file's command): the program ends with its last document.
// Every simulator ends when its bus goes away.

#include "simulators/bus/simulator_bus.h"
#include "simulators/bus/simulator_clock.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

struct SSimulatorOptions {
    double timeScale = 0.0; // 0: not given
    bool busActivated = false;
    QString configPath;
};

// False (with a usage text) for an argument it does not know.
bool ParseSimulatorArguments(const QStringList& arguments, SSimulatorOptions& options, QString& error);
// The help text of a simulator program.
std::string SimulatorUsage(const std::string& program, const QString& serverName, const QString& iniFileName);
// $XDG_CONFIG_HOME/sorvane-sim/<fileName>.
QString DefaultSimulatorIniPath(const QString& fileName);

class CSimulatorHost {
public:
    CSimulatorHost(const QString& serverName, const QString& iniFileName, const SSimulatorOptions& options);

    CSimulatorClock& Clock() { return m_clock; }
    CSimulatorBus& Bus() { return m_bus; }
    QSettings& Settings() { return *m_settings; }
    bool IsStartFailure() const;
    // Method faults of the INI's [MethodFaults] section (after the device's methods are added).
    void ApplyIniMethodFaults();
    // Registers on the session bus; false with the reason printed.
    bool Register();

private:
    void AddCommonControlMethods();

    CSimulatorClock m_clock;
    CSimulatorBus m_bus;
    std::unique_ptr<QSettings> m_settings;
    SSimulatorOptions m_options;
};

// The whole program: arguments, INI, the device's methods (bind), registration, event loop.
int RunSimulatorProgram(int argc, char** argv, const QString& serverName, const QString& iniFileName,
                        const std::function<void(CSimulatorHost&)>& bind);

// The control methods SetFault(s name, b on) and, when given, SetParameter(s name, d value) of
// a device model; a name the model does not know answers InvalidArgs.
void AddFaultAndParameterMethods(CSimulatorBus& bus, const std::function<bool(const std::string&, bool)>& setFault,
                                 const std::function<bool(const std::string&, double)>& setParameter = {});

// A 16-bit answer ('n').
inline QVariant ShortValue(short value) { return QVariant::fromValue<short>(value); }

// Reading a control method's arguments; a missing one answers InvalidArgs.
QString ArgumentString(const QList<QVariant>& args, int index);
double ArgumentDouble(const QList<QVariant>& args, int index);
bool ArgumentBool(const QList<QVariant>& args, int index);
int ArgumentInt(const QList<QVariant>& args, int index);
