#pragma once
// The DCS analog outputs as the station asks about them: the site devices answer in the
// program, a fake in tests.

#include <string>
#include <vector>

class CKavDoc;

class IDcsOutputs {
public:
    virtual ~IDcsOutputs() = default;
    // FALSE while no DCS server is attached; else the server's answer.
    virtual bool IsDcsHardwarePresent() = 0;
    // The items on a channel in use, each once.
    virtual std::vector<std::string> GetDcsAssignedNames() const = 0;
    // The chemicals the open live processing documents calculate, each once.
    virtual std::vector<std::string> CollectDetectedChemicalNames(const std::vector<CKavDoc*>& openDocuments) const = 0;
    // The output cycle after a frame, on hardware that is present (asking does not wait).
    virtual void UpdateDcsOutputs(const std::vector<CKavDoc*>& openDocuments) = 0;
};
