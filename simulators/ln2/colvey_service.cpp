/*
 * Connects the dewar model to the bus: settings become the model's start values and faults, and
 * each bus method becomes a small lambda that calls the model and packs the answer to fit its
 * D-Bus signature. The document methods are what a client of the controller sees, while the
 * control methods let a test look at the dewars directly and disturb them. The parameters have to
 * be read first, because the model is constructed from them before it is bound.
 */
#include "simulators/ln2/colvey_service.h"

#include "simulators/bus/simulator_host.h"

namespace {
using Args = QList<QVariant>;
} // namespace

// Each default comes from the struct itself, so a missing key keeps the value declared there. A
// key that is present but not a number turns into 0 instead, as Qt's conversions do.
SColveyParameters ReadColveyParameters(QSettings& s)
{
    SColveyParameters p;
    p.detectorLevel = s.value("Colvey/DetectorLevel", p.detectorLevel).toDouble();
    p.supplyLevel = s.value("Colvey/SupplyLevel", p.supplyLevel).toDouble();
    p.detectorLossRate = s.value("Colvey/DetectorLossRate", p.detectorLossRate).toDouble();
    p.supplyLossRate = s.value("Colvey/SupplyLossRate", p.supplyLossRate).toDouble();
    p.fillRate = s.value("Colvey/FillRate", p.fillRate).toDouble();
    p.supplyPerDetector = s.value("Colvey/SupplyPerDetector", p.supplyPerDetector).toDouble();
    p.commandDelayMs = s.value("Colvey/CommandDelayMs", p.commandDelayMs).toInt();
    p.probe2Valid = s.value("Colvey/Probe2Valid", p.probe2Valid).toBool();
    return p;
}

// The lambdas hold the model by reference, so it must outlive every call the bus can still make.
void BindColveyModel(CSimulatorHost& host, CColveyModel& model)
{
    QSettings& s = host.Settings();
    // The INI keys are the model's own fault names. A name missing from SetFault would be ignored
    // here, since its answer is not looked at.
    for (const char* fault : {"read-failure", "invalid-values", "never-complete", "no-fill"})
        model.SetFault(fault, s.value(QString("Faults/") + fault, false).toBool());

    CSimulatorBus& bus = host.Bus();
    bus.AddDocumentMethod("IsProbe2Valid", "", "b", [&](const Args&) { return Args{model.IsProbe2Valid()}; });
    bus.AddDocumentMethod("GetDetectorLevel", "", "d", [&](const Args&) { return Args{model.GetDetectorLevel()}; });
    bus.AddDocumentMethod("GetDetectorLossRate", "", "d",
                          [&](const Args&) { return Args{model.GetDetectorLossRate()}; });
    bus.AddDocumentMethod("GetSupplyLevel", "", "d", [&](const Args&) { return Args{model.GetSupplyLevel()}; });
    bus.AddDocumentMethod("GetSupplyLossRate", "", "d", [&](const Args&) { return Args{model.GetSupplyLossRate()}; });
    // The state values of the last reading in one answer, in the order of the methods above.
    bus.AddDocumentMethod(
        "GetStateValues", "", "bdddd",
        [&](const Args&) {
            return Args{model.IsProbe2Valid(), model.GetDetectorLevel(), model.GetDetectorLossRate(),
                        model.GetSupplyLevel(), model.GetSupplyLossRate()};
        },
        {"IsProbe2Valid", "GetDetectorLevel", "GetDetectorLossRate", "GetSupplyLevel", "GetSupplyLossRate"});
    // A plain short would become an int inside a QVariant, while the signature "n" promises a
    // 16-bit integer. This status is the current one, not part of the last reading.
    bus.AddDocumentMethod("GetFillStatus", "", "n", [&](const Args&) { return Args{ShortValue(model.GetFillStatus())}; });
    bus.AddDocumentMethod("SetFillStatus", "n", "b", [&](const Args& a) {
        // A missing argument reads as 0, which the model refuses, so the answer is false and
        // nothing is queued.
        return Args{model.SetFillStatus(a.value(0).value<short>())};
    });
    bus.AddDocumentMethod("Initialize", "n", "b", [&](const Args& a) {
        return Args{model.Initialize(a.value(0).value<short>())};
    });
    bus.AddDocumentMethod("IsInitialized", "", "b", [&](const Args&) { return Args{model.IsInitialized()}; });
    bus.AddDocumentMethod("AreStateValuesValid", "", "b", [&](const Args&) { return Args{model.AreStateValuesValid()}; });
    bus.AddDocumentMethod("ReadStateValues", "", "b", [&](const Args&) { return Args{model.ReadStateValues()}; });
    bus.AddDocumentMethod("IsCommandComplete", "", "b", [&](const Args&) { return Args{model.IsCommandComplete()}; });

    bus.AddControlMethod("SetLevels", "dd", "", [&](const Args& a) {
        model.SetLevels(ArgumentDouble(a, 0), ArgumentDouble(a, 1));
        return Args{};
    });
    // Unlike GetDetectorLevel and GetSupplyLevel, this needs no ReadStateValues before it and
    // shows a fill while it runs.
    bus.AddControlMethod("GetLevels", "", "dd", [&](const Args&) {
        return Args{model.DetectorLevelNow(), model.SupplyLevelNow()};
    });
    AddFaultAndParameterMethods(
        bus, [&](const std::string& name, bool on) { return model.SetFault(name, on); },
        [&](const std::string& name, double value) { return model.SetParameter(name, value); });
    // Counts accepted fill requests, including those that open no valve, but not stop requests.
    bus.AddControlMethod("GetFillRequests", "", "i", [&](const Args&) { return Args{model.GetFillRequests()}; });
}
