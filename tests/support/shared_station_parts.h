/*
 * Passes calls made on a station's interfaces on to objects chosen by the test. Every forwarded
 * method asks its class's Part() for the target at the moment of the call, so nothing is cached
 * and a change to CTestStationParts takes effect from the next call. Forwarders built on the same
 * parts pointer reach the same objects, while each keeps its own fallback for a null field.
 */
#pragma once
// The parts of a station (live collection, site devices, following of another station) that a
// test points at after the station is made, possibly the same ones for the documents of several
// stations. The station owns forwarders to them; a part not pointed at is not there.

#include "app/document/document_seams.h"
#include "app/document/no_live_collection.h"

#include <memory>

struct CTestStationParts {
    // Not owned: an object set here has to live until the field is cleared or no forwarder is
    // called any more.
    ILiveCollection* live = nullptr;
    ISiteDevices* siteDevices = nullptr;
    IRemoteFollowing* remote = nullptr;
};

// Each forwarder reads the parts through a pointer the test may repoint.
class CForwardedLiveCollection : public ILiveCollection {
public:
    // Binds to the caller's pointer variable itself, not to a copy of its value. That variable
    // must outlive the forwarder; a temporary such as &parts would leave m_parts dangling.
    explicit CForwardedLiveCollection(CTestStationParts* const& parts) : m_parts(parts) {}
    void DoProcessingStep(CKavDoc& document) override { Part().DoProcessingStep(document); }
    void OnCollectionComplete(CKavDoc& document) override { Part().OnCollectionComplete(document); }
    void StopCollection(CKavDoc& document) override { Part().StopCollection(document); }
    void ReleaseFtir(CKavDoc& document) override { Part().ReleaseFtir(document); }
    bool IsPositionerMoving(const CKavDoc& document) const override { return Part().IsPositionerMoving(document); }
    bool WriteCollectionStartTime(CKavDoc& document) override { return Part().WriteCollectionStartTime(document); }
    void ForgetDocument(CKavDoc& document) override { Part().ForgetDocument(document); }
    bool IsFollowingPositioner() const override { return Part().IsFollowingPositioner(); }
    CLiveRunCoordinator* Runs() const override { return Part().Runs(); }

private:
    // Only the live field may be null; m_parts itself is dereferenced unchecked.
    ILiveCollection& Part() const { return m_parts->live ? *m_parts->live : m_none; }
    CTestStationParts* const& m_parts;
    // Mutable because the const Part() hands it out as a non-const reference.
    mutable CNoLiveCollection m_none;
};

class CForwardedSiteDevices : public ISiteDevices {
public:
    explicit CForwardedSiteDevices(CTestStationParts* const& parts) : m_parts(parts) {}
    bool AttachWeatherStation() override { return Part().AttachWeatherStation(); }
    bool AttachPositioner() override { return Part().AttachPositioner(); }
    bool AttachLiquidNitrogenController() override { return Part().AttachLiquidNitrogenController(); }
    bool IsLiquidNitrogenControllerConnected() const override { return Part().IsLiquidNitrogenControllerConnected(); }
    void RequestLiquidNitrogenFill() override { Part().RequestLiquidNitrogenFill(); }

private:
    ISiteDevices& Part() const { return m_parts->siteDevices ? *m_parts->siteDevices : m_none; }
    CTestStationParts* const& m_parts;
    // The interface's own method bodies answer when siteDevices is null.
    mutable ISiteDevices m_none;
};

class CForwardedRemoteFollowing : public IRemoteFollowing {
public:
    explicit CForwardedRemoteFollowing(CTestStationParts* const& parts) : m_parts(parts) {}
    std::string MapPathToRoot(const std::string& path, const std::string& definitionPath) override
    {
        return Part().MapPathToRoot(path, definitionPath);
    }
    std::string GetTitlePrefix(const CKavDoc& document, bool nameShown) override
    {
        return Part().GetTitlePrefix(document, nameShown);
    }
    bool CheckRemoteUpdates(CKavDoc& document) override { return Part().CheckRemoteUpdates(document); }

private:
    // With remote set to A and then to null, the first call reaches A and the next one m_none.
    IRemoteFollowing& Part() const { return m_parts->remote ? *m_parts->remote : m_none; }
    CTestStationParts* const& m_parts;
    mutable IRemoteFollowing m_none;
};
