#pragma once
// What the station keeps of its own remote access definition file: the seam, and the default
// of a station whose file is not open.

#include <functional>
#include <string>

class CHardwareState;
struct CBeamBlockData;

// The station's own remote access definition file ("active.rad"), through which other stations
// follow this one: the device states in its header and a record per document.
class IStationDefinitionFile {
public:
    virtual ~IStationDefinitionFile() = default;
    // Opens the file in the folder; reports its own failure.
    virtual bool OpenActiveFile(const std::string& folder) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // The header with the station's device states (the source given below).
    virtual bool WriteHeader() { return false; }
    // The document's record (found by its path as written, else appended): its index, or -1.
    virtual int WriteRecord(const std::string& /*path*/, int /*state*/, int /*next*/, int /*previous*/) { return -1; }
    virtual bool FindRecordIndex(const std::string& /*path*/, int& /*index*/) { return false; }
    // Rewrites the record with its own state and links and the current beam block.
    virtual bool UpdateRecord(const std::string& /*path*/) { return false; }
    // Where the device states and the beam blocks come from.
    virtual void SetHardwareStateSource(std::function<const CHardwareState*()> /*source*/) {}
    virtual void SetBeamBlockLookup(std::function<bool(const std::string&, CBeamBlockData&)> /*lookup*/) {}
};

class CUnopenedStationDefinitionFile : public IStationDefinitionFile {
public:
    bool OpenActiveFile(const std::string&) override { return false; }
    bool IsOpen() const override { return false; }
    void Close() override {}
};
