#pragma once
// The station's site devices as the data documents reach them: the weather station, the
// positioner and the liquid-nitrogen controller of the local machine's hardware state, and the
// DCS analog outputs, which this object owns. The station makes it (CreateLiveCollection) over
// the main frame's hardware state and gives it to its documents; the live collection takes its
// device set from it. It answers the station's DCS questions (IDcsOutputs).

#include "app/document/document_seams.h"
#include "app/document/live/dcs_outputs.h"
#include "app/document/live/live_collection.h"
#include "devices/site/analog_signal.h"

#include <string>
#include <vector>

class CHardwareState;
class CKavDoc;

class CStationSiteDevices : public ISiteDevices, public IDcsOutputs {
public:
    // The DCS server's driver is made by the factory (none: the server is not there).
    CStationSiteDevices(CHardwareState& devices, IDispatchFactory* dispatch);
    // A fill that is commanded or running is told to stop before the devices go.
    ~CStationSiteDevices() override;

    // --- ISiteDevices ----------------------------------------------------------------------
    bool AttachWeatherStation() override;
    bool AttachPositioner() override;
    bool AttachLiquidNitrogenController() override;
    // The server's document asked for through the event loop; a failure's box shown as above.
    void AttachWeatherStationLater(std::function<void(AttachEnd)> done) override;
    void AttachLiquidNitrogenControllerLater(std::function<void(AttachEnd)> done) override;
    bool IsLiquidNitrogenControllerConnected() const override;
    void RequestLiquidNitrogenFill() override;

    // The three devices for the live collection.
    CLiveCollection::CSiteDeviceSet GetDeviceSet() const;
    CHardwareState& GetHardwareState() const { return m_devices; }

    // --- DCS analog outputs ----------------------------------------------------------------
    CAnalogSignal& GetAnalogSignal() { return m_AnalogSignal; }
    // FALSE while no DCS server is attached (nothing is attached by asking); else the server's
    // answer.
    bool IsDcsHardwarePresent() override;
    // The items on a channel in use, board by board and channel by channel, each once.
    std::vector<std::string> GetDcsAssignedNames() const override;
    // CollectAnalyteNames.
    std::vector<std::string> CollectDetectedChemicalNames(const std::vector<CKavDoc*>& openDocuments) const override
    {
        return CollectAnalyteNames(openDocuments);
    }
    // The output cycle over the open documents: the running live processing documents' last
    // frames and the local machine's devices, written once the server says its hardware is
    // present (the frame does not wait for the answer).
    void UpdateDcsOutputs(const std::vector<CKavDoc*>& openDocuments) override;
    // The names of the analytes the live processing documents calculate (kind 2, not opened
    // from a file, collecting from the FTIR), in document and definition order, each once.
    static std::vector<std::string> CollectAnalyteNames(const std::vector<CKavDoc*>& openDocuments);

private:
    CHardwareState& m_devices;
    CAnalogSignal m_AnalogSignal;
};
