/*
 * Connects the board model to the simulator's bus: the INI values are put into the model first,
 * then each bus method is registered as a small function that converts its arguments and calls the
 * model. Those functions hold the model by reference, so it must outlive the bus.
 */
#include "simulators/dcs/quelta_service.h"

#include "simulators/bus/simulator_host.h"

namespace {
using Args = QList<QVariant>;
} // namespace

void ConfigureQueltaModel(QSettings& s, CQueltaModel& model)
{
    const int boards = s.value("Quelta/Boards", 2).toInt();
    // Must come before the loop, because it rebuilds every board. With Boards=3, Channels=8 and
    // Board2Channels=4 the boards end with 8, 4 and 8 channels.
    model.SetBoardCount(boards, s.value("Quelta/Channels", 8).toInt());
    for (int board = 0; board < boards; ++board) {
        const QString key = QString("Quelta/Board%1Channels").arg(board + 1);
        if (s.contains(key)) model.SetChannelCount(board, s.value(key).toInt());
    }
    model.SetFault("no-hardware", s.value("Faults/no-hardware", false).toBool());
}

void BindQueltaModel(CSimulatorHost& host, CQueltaModel& model)
{
    ConfigureQueltaModel(host.Settings(), model);
    CSimulatorBus& bus = host.Bus();
    bus.AddDocumentMethod("IsHardwarePresent", "", "b", [&](const Args&) { return Args{model.IsHardwarePresent()}; });
    bus.AddDocumentMethod("WriteLevel", "nnd", "n", [&](const Args& a) {
        // An argument that is not there reads as 0. ShortValue keeps the answer a 16-bit value, as
        // the signature "n" demands.
        return Args{ShortValue(model.WriteLevel(a.value(0).value<short>(), a.value(1).value<short>(), a.value(2).toDouble()))};
    });
    bus.AddDocumentMethod("GetBoardCount", "", "n", [&](const Args&) { return Args{ShortValue(model.GetBoardCount())}; });
    bus.AddDocumentMethod("GetChannelCount", "n", "n", [&](const Args& a) {
        return Args{ShortValue(model.GetChannelCount(a.value(0).value<short>()))};
    });

    bus.AddControlMethod("GetLevel", "nn", "d", [&](const Args& a) {
        return Args{model.GetLevel(a.value(0).value<short>(), a.value(1).value<short>())};
    });
    bus.AddControlMethod("GetWriteCount", "", "i", [&](const Args&) { return Args{model.GetWriteCount()}; });
    bus.AddControlMethod("SetChannelCount", "nn", "", [&](const Args& a) {
        model.SetChannelCount(a.value(0).value<short>(), a.value(1).value<short>());
        return Args{};
    });
    AddFaultAndParameterMethods(bus, [&](const std::string& name, bool on) { return model.SetFault(name, on); });
}
