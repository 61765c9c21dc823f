#pragma once
// The parts of the station that its data documents use: the site devices, live collection
// through the FTIR and the following of another station. The station owns them and gives them
// to its documents (IStationHost); the program's are made by the station and the shell, tests
// give fakes. The classes below, as they are, are the parts that are not there: devices fail
// to attach, nothing is followed, and none pretends to work; the live collection that is not
// there is CNoLiveCollection (no_live_collection.h): its step stops the document's run. (The
// document's dialogs are in view-document/document_dialogs.h.)

#include "view-document/document_dialogs.h"

#include <functional>
#include <memory>
#include <string>

class CInterferogram;
class CKavDoc;
class CLiveRunCoordinator;

// --- site devices -------------------------------------------------------------------------------

class ISiteDevices {
public:
    virtual ~ISiteDevices() = default;
    // Each creates its server when not attached (an attached one counts as success) and reports
    // its own failure in a box.
    virtual bool AttachWeatherStation();
    virtual bool AttachPositioner();
    virtual bool AttachLiquidNitrogenController();
    // The same without waiting for the server: done gets, once the server answered, what ends the
    // attach where its caller goes on (shows a failure's box, returns what the attach returns).
    // Here the attach is made then.
    using AttachEnd = std::function<bool()>;
    virtual void AttachWeatherStationLater(std::function<void(AttachEnd)> done)
    {
        done([this] { return AttachWeatherStation(); });
    }
    virtual void AttachLiquidNitrogenControllerLater(std::function<void(AttachEnd)> done)
    {
        done([this] { return AttachLiquidNitrogenController(); });
    }
    virtual bool IsLiquidNitrogenControllerConnected() const { return false; }
    virtual void RequestLiquidNitrogenFill() {}
};

// --- live collection ----------------------------------------------------------------------------

class ILiveCollection {
public:
    virtual ~ILiveCollection() = default;
    // One step of a document that collects from the FTIR.
    virtual void DoProcessingStep(CKavDoc& document) = 0;
    // The end of a collection (collection-complete event, FTIR errors, the completion delay).
    virtual void OnCollectionComplete(CKavDoc& /*document*/) {}
    // Tells the FTIR server to stop the document's collection in flight.
    virtual void StopCollection(CKavDoc& /*document*/) {}
    // Releases the document's FTIR allocation when it holds one.
    virtual void ReleaseFtir(CKavDoc& /*document*/) {}
    // A positioner move of the document is in progress (its wait re-enters the step).
    virtual bool IsPositionerMoving(const CKavDoc& /*document*/) const { return false; }
    // Stamps the collection start time anew (after a rollover), into the data file's header too
    // when that file is being written; false when the header could not be rewritten.
    virtual bool WriteCollectionStartTime(CKavDoc& /*document*/) { return true; }
    // The document closes: nothing of it may be kept; what its step had under way ends.
    virtual void ForgetDocument(CKavDoc& /*document*/) {}
    // Something a closed document left under way is still being followed (a positioner move).
    virtual bool IsFollowingPositioner() const { return false; }
    // The coordinator of the live runs this collection moves from phase to phase (none: the
    // station's own answers).
    virtual CLiveRunCoordinator* Runs() const { return nullptr; }
};

// --- following another station ------------------------------------------------------------------

class IRemoteFollowing {
public:
    virtual ~IRemoteFollowing() = default;
    // The path with its drive or share replaced by that of the definition file.
    virtual std::string MapPathToRoot(const std::string& path, const std::string& /*definitionPath*/) { return path; }
    // The title prefix of a document that follows another station (empty when none).
    virtual std::string GetTitlePrefix(const CKavDoc& /*document*/, bool /*nameShown*/) { return {}; }
    // Brings a follower up to date; false ends the step.
    virtual bool CheckRemoteUpdates(CKavDoc& /*document*/) { return false; }
    // The document closes: what was kept of it goes.
    virtual void ForgetDocument(const CKavDoc& /*document*/) {}
};
