/*
 * Connects the weather model to the simulator's settings and bus. The settings are read into
 * parameters before a model exists; binding then registers handlers that unpack the call's
 * arguments, call the model and pack its answer. The handlers refer to the model and do not copy
 * it, so it has to live as long as the bus can call them.
 */
#include "simulators/weather/wendrel_service.h"

#include "simulators/bus/simulator_host.h"

#include <utility>

namespace {
using Args = QList<QVariant>;
} // namespace

// Each key falls back on the value the structure already holds, so the defaults stand in one place
// and an absent key leaves its field unchanged.
SWendrelParameters ReadWendrelParameters(QSettings& s)
{
    SWendrelParameters p;
    p.temperatureF = s.value("Wendrel/Temperature", p.temperatureF).toDouble();
    p.humidity = s.value("Wendrel/Humidity", p.humidity).toDouble();
    p.pressureMbar = s.value("Wendrel/Pressure", p.pressureMbar).toDouble();
    p.windSpeed = s.value("Wendrel/WindSpeed", p.windSpeed).toDouble();
    p.windDirection = s.value("Wendrel/WindDirection", p.windDirection).toDouble();
    p.windTurnRate = s.value("Wendrel/WindTurnRate", p.windTurnRate).toDouble();
    p.windSigma = s.value("Wendrel/WindSigma", p.windSigma).toDouble();
    p.value12 = s.value("Wendrel/Value12", p.value12).toDouble();
    p.ioStatus = s.value("Wendrel/IoStatus", p.ioStatus).toInt();
    // A configured list replaces the built-in kinds as a whole. Without the clear its entries
    // would follow the two defaults and their kind numbers would start at 2.
    if (s.contains("Wendrel/StationKinds")) {
        p.stationKinds.clear();
        for (const QString& kind : s.value("Wendrel/StationKinds").toStringList())
            p.stationKinds.push_back(kind.toStdString());
    }
    return p;
}

void BindWendrelModel(CSimulatorHost& host, CWendrelModel& model)
{
    // The configured fault is set before any method is registered, so it already holds for the
    // first collection a client starts.
    model.SetFault("never-ready", host.Settings().value("Faults/never-ready", false).toBool());

    CSimulatorBus& bus = host.Bus();
    // The inner handler copies the member pointer, because the parameter it comes from is gone
    // once this helper returns; the model is held by reference.
    auto reading = [&](const char* name, double (CWendrelModel::*get)() const) {
        bus.AddDocumentMethod(name, "", "d", [&model, get](const Args&) { return Args{(model.*get)()}; });
    };
    // The readings one per method and, in this order, all of them in one answer (GetReadings).
    const std::pair<const char*, double (CWendrelModel::*)() const> readings[] = {
        {"GetTemperature", &CWendrelModel::GetTemperature},
        {"GetReadingDate", &CWendrelModel::GetReadingDate},
        {"GetReadingTime", &CWendrelModel::GetReadingTime},
        {"GetReadingSeconds", &CWendrelModel::GetReadingSeconds},
        {"GetWindSpeed", &CWendrelModel::GetWindSpeed},
        {"GetWindDirection", &CWendrelModel::GetWindDirection},
        {"GetWindDirectionStdDev", &CWendrelModel::GetWindDirectionStdDev},
        {"GetHumidity", &CWendrelModel::GetHumidity},
        {"GetPressure", &CWendrelModel::GetPressure},
        {"GetValue12", &CWendrelModel::GetValue12},
    };
    // Collected in the loop that registers the single methods, so the names given to the combined
    // answer keep the table's order.
    QStringList names;
    for (const auto& [name, get] : readings) {
        reading(name, get);
        names << name;
    }
    // The signature is one 'd' per table row, ten here, so a new row extends the names, the
    // signature and the answer together. The handler copies the table, which is local to this
    // function and would otherwise be gone when a call arrives.
    bus.AddDocumentMethod(
        "GetReadings", "", QString(names.size(), 'd'),
        [&model, readings](const Args&) {
            Args all;
            for (const auto& entry : readings) all << (model.*entry.second)();
            return all;
        },
        names);
    // QList's value() gives an invalid QVariant for an index past the end, and that converts to 0,
    // so an absent argument reads as port or kind 0.
    bus.AddDocumentMethod("Initialize", "nn", "b", [&](const Args& a) {
        return Args{model.Initialize(a.value(0).value<short>(), a.value(1).value<short>())};
    });
    bus.AddDocumentMethod("StartDataCollection", "n", "b", [&](const Args& a) {
        return Args{model.StartDataCollection(a.value(0).value<short>())};
    });
    bus.AddDocumentMethod("IsDataReady", "", "b", [&](const Args&) { return Args{model.IsDataReady()}; });
    bus.AddDocumentMethod("IsInitialized", "", "b", [&](const Args&) { return Args{model.IsInitialized()}; });
    bus.AddDocumentMethod("GetIoStatus", "", "n", [&](const Args&) { return Args{ShortValue(model.GetIoStatus())}; });
    bus.AddDocumentMethod("GetStationKindCount", "", "n",
                          [&](const Args&) { return Args{ShortValue(model.GetStationKindCount())}; });
    bus.AddDocumentMethod("GetStationKindName", "n", "s", [&](const Args& a) {
        return Args{QString::fromStdString(model.GetStationKindName(a.value(0).value<short>()))};
    });

    AddFaultAndParameterMethods(
        bus, [&](const std::string& name, bool on) { return model.SetFault(name, on); },
        [&](const std::string& name, double value) { return model.SetParameter(name, value); });
    // Goes through the same named parameter as SetParameter, so both ways change one field. A
    // short passes through double and back to int without loss.
    bus.AddControlMethod("SetIoStatus", "n", "", [&](const Args& a) {
        model.SetParameter("IoStatus", a.value(0).value<short>());
        return Args{};
    });
    bus.AddControlMethod("GetCollectionsStarted", "", "i",
                         [&](const Args&) { return Args{model.GetCollectionsStarted()}; });
}
