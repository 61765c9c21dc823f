/*
 * Covers what the simulators share: the command line, the place of the ini file, the scaled clock
 * and the faults set on bus methods. The clock is tested against real time, the rest without
 * waiting. The bus is only asked whether it accepts a fault; no method is called through it.
 */
#include "simulators/bus/simulator_bus.h"
#include "simulators/bus/simulator_clock.h"
#include "simulators/bus/simulator_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(SimulatorHostTest, Arguments)
{
    SSimulatorOptions options;
    QString error;
    ASSERT_TRUE(ParseSimulatorArguments({"sim", "--time-scale", "20", "--bus-activated", "--config", "/tmp/x.ini"},
                                        options, error));
    EXPECT_DOUBLE_EQ(options.timeScale, 20.0);
    EXPECT_TRUE(options.busActivated);
    EXPECT_EQ(options.configPath, "/tmp/x.ini");
    // In turn: a scale of zero, a scale that is no number, an unknown option and an option without
    // its value.
    for (const QStringList& bad : {QStringList{"sim", "--time-scale", "0"}, QStringList{"sim", "--time-scale", "fast"},
                                   QStringList{"sim", "--verbose"}, QStringList{"sim", "--config"}}) {
        SSimulatorOptions o;
        EXPECT_FALSE(ParseSimulatorArguments(bad, o, error)) << bad.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SimulatorHostTest, IniFileUnderTheConfigFolder)
{
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(DefaultSimulatorIniPath("colvey.ini"), "/tmp/cfg/sorvane-sim/colvey.ini");
}

TEST(SimulatorClockTest, RunsAtItsScaleAndKeepsItsTimeWhenTheScaleChanges)
{
    // Simulated time against the wall time that passed around it: a loaded machine may stop this
    // thread between any two lines, so no bound counts on the lines running close together.
    using Steady = std::chrono::steady_clock;
    const auto wallMs = [](Steady::time_point from) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - from).count();
    };
    CSimulatorClock clock(100.0);
    const int64_t start = clock.NowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t later = clock.NowMs();
    // 50 ms at scale 100 is 5000 simulated ms. A sleep may run long but not short, so only the
    // lower bound is tested.
    EXPECT_GE(later - start, 5000);
    clock.SetTimeScale(1.0);
    // Taken before atScale, and the wall time below is read after the simulated time, so the wall
    // interval encloses the simulated one and the upper bound holds however long the thread is
    // held up.
    const Steady::time_point scaled = Steady::now();
    const int64_t atScale = clock.NowMs();
    // Applying scale 1 to all the time since the start would turn the 5000 ms into about 50 and
    // send the clock backwards; the time gathered so far has to be kept.
    EXPECT_GE(atScale, later) << "no jump back";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t simulated = clock.NowMs() - atScale;
    const int64_t wall = wallMs(scaled);
    EXPECT_GE(simulated, 45) << "at scale 1 the simulated time runs on";
    EXPECT_LE(simulated, wall + 5) << "at scale 1, not faster";
    clock.SetTimeScale(0.0);
    EXPECT_DOUBLE_EQ(clock.GetTimeScale(), 1.0) << "refused";
}

TEST(SimulatorBusTest, MethodFaults)
{
    CSimulatorBus bus("Colvey");
    bus.AddDocumentMethod("GetFillStatus", "", "n", [](const QList<QVariant>&) { return QList<QVariant>{}; });
    EXPECT_TRUE(bus.SetMethodFault("GetFillStatus", "slow", 100));
    // CreateDocument was not added above, so the bus knows it already; Explode below is unknown
    // and refused.
    EXPECT_TRUE(bus.SetMethodFault("CreateDocument", "refuse", 0));
    // The fault name is accepted in capitals.
    EXPECT_TRUE(bus.SetMethodFault("GetFillStatus", "NONE", 0));
    EXPECT_FALSE(bus.SetMethodFault("GetFillStatus", "sometimes", 0));
    EXPECT_FALSE(bus.SetMethodFault("Explode", "exit", 0));
    EXPECT_EQ(bus.ServiceName(), "Colvey.Document");
    EXPECT_EQ(bus.ControlInterface(), "Colvey.Simulator");
}

} // namespace
