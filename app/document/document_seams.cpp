#include "app/document/document_seams.h"

#include "app/document/kav_doc.h"
#include "platform/user_interaction.h"

namespace {

template <typename T>
struct CInstalled {
    std::unique_ptr<T> installed;
    T fallback;
    T& Get() { return installed ? *installed : fallback; }
};

CInstalled<ISiteDevices>& Devices()
{
    static CInstalled<ISiteDevices> devices;
    return devices;
}
CInstalled<ILiveCollection>& Live()
{
    static CInstalled<ILiveCollection> live;
    return live;
}
CInstalled<IRemoteFollowing>& Remote()
{
    static CInstalled<IRemoteFollowing> remote;
    return remote;
}

} // namespace

bool ISiteDevices::AttachWeatherStation()
{
    ShowMessage("Attaching to the weather station server failed.");
    return false;
}

bool ISiteDevices::AttachPositioner()
{
    ShowMessage("Attaching to the positioner server failed.");
    return false;
}

bool ISiteDevices::AttachLiquidNitrogenController()
{
    ShowMessage("Attaching to the liquid nitrogen controller server failed.");
    return false;
}

void ILiveCollection::DoProcessingStep(CKavDoc& document)
{
    ShowMessage("The FTIR server is not available");
    document.RunControl().StopProcessing("Stop collection since starting collection failed", true);
    document.RunControl().EndStep();
}

ISiteDevices& SiteDevices() { return Devices().Get(); }
void InstallSiteDevices(std::unique_ptr<ISiteDevices> devices) { Devices().installed = std::move(devices); }
ILiveCollection& LiveCollection() { return Live().Get(); }
void InstallLiveCollection(std::unique_ptr<ILiveCollection> live) { Live().installed = std::move(live); }
IRemoteFollowing& RemoteFollowing() { return Remote().Get(); }
void InstallRemoteFollowing(std::unique_ptr<IRemoteFollowing> remote) { Remote().installed = std::move(remote); }
