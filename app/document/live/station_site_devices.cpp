/*
 * Reaches the site devices through the hardware state at each call, so a device that is absent
 * falls back to the base class's answer or is skipped. The waiting attaches show the device's
 * report at once, while the later ones hand the caller a function that shows it. For the analog
 * outputs it turns the open documents into frame results, and it gathers names either from the
 * boards' channels or from the documents' chemical definitions.
 */
#include "app/document/live/station_site_devices.h"

#include "app/document/kav_doc.h"
#include "view-document/data_view_document.h"
#include "core/results/results.h"
#include "devices/site/hardware_state.h"
#include "devices/site/liquid_nitrogen_controller.h"
#include "devices/site/positioner.h"
#include "devices/site/weather_station.h"
#include "platform/user_report.h"
#include "processing/chemicals/chemical_definitions.h"

#include <algorithm>

namespace {

// The linear search keeps the order of first appearance: adding CO, H2O, CO leaves CO, H2O.
void AddUnique(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// Asks for the document's kind where UpdateDcsOutputs asks IsProcessingRun, so a document can
// count here while it gives no frame there.
bool IsLiveProcessingDocument(const CKavDoc& document)
{
    return document.Reads().GetDocumentKind() == kProcessingDocument && !document.Reads().IsOpenedFromFile() &&
           document.Reads().IsCollectingFromFtir();
}

// The device's server attached without waiting; a failure's box is shown where the caller goes on.
template <typename Device>
void AttachServerLater(Device* device, std::function<void(ISiteDevices::AttachEnd)> done)
{
    // The device is captured as a plain pointer for a call that may come after this function has
    // returned, so it must outlive the wait. What done receives is a function, not the result:
    // calling it shows the report and then returns attached, and a caller that never calls it
    // shows no box.
    device->AttachServerLater([device, done](bool attached) {
        done([device, attached] {
            ShowAndClearUserReport(device->Report());
            return attached;
        });
    });
}

} // namespace

CStationSiteDevices::CStationSiteDevices(CHardwareState& devices, IDispatchFactory* dispatch)
    : m_devices(devices), m_AnalogSignal(dispatch)
{
}

CStationSiteDevices::~CStationSiteDevices()
{
    // The controller is looked up only now, so the hardware state must still be alive when this
    // object is destroyed.
    if (CLiquidNitrogenController* ln2 = m_devices.GetLiquidNitrogenController())
        ln2->StopFillOnClose();
}

bool CStationSiteDevices::AttachWeatherStation()
{
    CWeatherStation* weather = m_devices.GetWeatherStation();
    if (!weather) return ISiteDevices::AttachWeatherStation();
    const bool attached = weather->AttachServer();
    // Runs after success as well as failure, so nothing reported during this attach is left over
    // for the next one.
    ShowAndClearUserReport(weather->Report());
    return attached;
}

bool CStationSiteDevices::AttachPositioner()
{
    CPositioner* positioner = m_devices.GetPositioner();
    if (!positioner) return ISiteDevices::AttachPositioner();
    const bool attached = positioner->AttachServer();
    ShowAndClearUserReport(positioner->Report());
    return attached;
}

bool CStationSiteDevices::AttachLiquidNitrogenController()
{
    CLiquidNitrogenController* ln2 = m_devices.GetLiquidNitrogenController();
    if (!ln2) return ISiteDevices::AttachLiquidNitrogenController();
    const bool attached = ln2->AttachServer();
    ShowAndClearUserReport(ln2->Report());
    return attached;
}

void CStationSiteDevices::AttachWeatherStationLater(std::function<void(AttachEnd)> done)
{
    CWeatherStation* weather = m_devices.GetWeatherStation();
    // The return matters: done has been moved into the base class's call and must not be moved
    // again below.
    if (!weather) return ISiteDevices::AttachWeatherStationLater(std::move(done));
    AttachServerLater(weather, std::move(done));
}

void CStationSiteDevices::AttachLiquidNitrogenControllerLater(std::function<void(AttachEnd)> done)
{
    CLiquidNitrogenController* ln2 = m_devices.GetLiquidNitrogenController();
    if (!ln2) return ISiteDevices::AttachLiquidNitrogenControllerLater(std::move(done));
    AttachServerLater(ln2, std::move(done));
}

bool CStationSiteDevices::IsLiquidNitrogenControllerConnected() const
{
    const CLiquidNitrogenController* ln2 = m_devices.GetLiquidNitrogenController();
    return ln2 && ln2->IsConnected();
}

void CStationSiteDevices::RequestLiquidNitrogenFill()
{
    if (CLiquidNitrogenController* ln2 = m_devices.GetLiquidNitrogenController())
        ln2->RequestManualFill();
}

CLiveCollection::CSiteDeviceSet CStationSiteDevices::GetDeviceSet() const
{
    // Each of the three may be null when the hardware state has no such device.
    return {m_devices.GetWeatherStation(), m_devices.GetPositioner(), m_devices.GetLiquidNitrogenController()};
}

bool CStationSiteDevices::IsDcsHardwarePresent()
{
    return m_AnalogSignal.IsAttached() && m_AnalogSignal.IsDcsHardwarePresent();
}

std::vector<std::string> CStationSiteDevices::GetDcsAssignedNames() const
{
    std::vector<std::string> names;
    for (const CAcaoBoard& board : m_AnalogSignal.GetBoards())
        for (int channel = 0; channel < board.GetChannelCount(); ++channel)
            if (board.IsChannelInUse(channel))
                AddUnique(names, board.GetChannelItem(channel));
    return names;
}

void CStationSiteDevices::UpdateDcsOutputs(const std::vector<CKavDoc*>& openDocuments)
{
    std::vector<SDcsFrameResults> running;
    for (const CKavDoc* document : openDocuments) {
        if (!document->Reads().IsProcessingRun() || document->Reads().IsOpenedFromFile() ||
            !document->Reads().IsCollectingFromFtir())
            continue;
        // A document without results still gets an entry, a null frame beside its definitions,
        // instead of being left out. The frame is a pointer to the document's own results, not a
        // copy.
        const CResults* results = document->Reads().GetResults();
        running.push_back(
            {results ? &results->GetArbitratedResults() : nullptr, document->Reads().GetChemicalDefinitions()});
    }
    // Called even when no document qualified, then with an empty list and the devices.
    m_AnalogSignal.UpdateOutputsWhenPresent(running, m_devices);
}

std::vector<std::string> CStationSiteDevices::CollectAnalyteNames(const std::vector<CKavDoc*>& openDocuments)
{
    std::vector<std::string> names;
    for (const CKavDoc* document : openDocuments) {
        if (!IsLiveProcessingDocument(*document))
            continue;
        const CChemicalDefinitions* definitions = document->Reads().GetChemicalDefinitions();
        if (!definitions)
            continue;
        // Two documents that both calculate NH3 give the name once, at the place the first
        // document gave it. A name whose definition is not found is passed over.
        for (const std::string& name : definitions->GetNames())
            if (const CChemicalDefinition* definition = definitions->Lookup(name); definition && definition->analyte)
                AddUnique(names, name);
    }
    return names;
}
