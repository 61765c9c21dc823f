#include "simulators/dcs/quelta_service.h"

#include "simulators/bus/simulator_host.h"

namespace {
const QString kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
using Args = QList<QVariant>;

QVariant Short(short value) { return QVariant::fromValue<short>(value); }
} // namespace

void ConfigureQueltaModel(QSettings& s, CQueltaModel& model)
{
    const int boards = s.value("Quelta/Boards", 2).toInt();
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
        return Args{Short(model.WriteLevel(a.value(0).value<short>(), a.value(1).value<short>(), a.value(2).toDouble()))};
    });
    bus.AddDocumentMethod("GetBoardCount", "", "n", [&](const Args&) { return Args{Short(model.GetBoardCount())}; });
    bus.AddDocumentMethod("GetChannelCount", "n", "n", [&](const Args& a) {
        return Args{Short(model.GetChannelCount(a.value(0).value<short>()))};
    });

    bus.AddControlMethod("GetLevel", "nn", "d", [&](const Args& a) {
        return Args{model.GetLevel(a.value(0).value<short>(), a.value(1).value<short>())};
    });
    bus.AddControlMethod("GetWriteCount", "", "i", [&](const Args&) { return Args{model.GetWriteCount()}; });
    bus.AddControlMethod("SetChannelCount", "nn", "", [&](const Args& a) {
        model.SetChannelCount(a.value(0).value<short>(), a.value(1).value<short>());
        return Args{};
    });
    bus.AddControlMethod("SetFault", "sb", "", [&](const Args& a) {
        if (!model.SetFault(ArgumentString(a, 0).toStdString(), ArgumentBool(a, 1)))
            throw CSimulatorError(kInvalidArgs, "unknown fault " + ArgumentString(a, 0));
        return Args{};
    });
}
