#pragma once
// One chemical of a CLS setup: identity, reference spectrum, thresholds, and the regions in
// which it takes part (ascending region index, the analyte or interferent entry of each).

#include "processing/cls_setup/region_info.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

class CSpiDataSourceDescription;
class CUserReport;
class IChemicalRecordSet;

class CMolSetup {
public:
    // Database status after CompareWithDatabase.
    enum DatabaseStatus { kSameAsDatabase = 0, kChangedFromDatabase = 1, kNotInDatabase = 2 };
    static constexpr std::size_t kMaxNameLength = 30;
    static constexpr std::size_t kMaxReferenceFileLength = 259;

    CMolSetup() = default;
    virtual ~CMolSetup() = default;
    CMolSetup(const CMolSetup&) = default;
    CMolSetup& operator=(const CMolSetup&) = default;

    // The seven lines of the chemical in the setup file (fixed-point, 2 decimals; the stream
    // keeps that setting). The reference file is written relative to the library root. A name
    // or CAS number over 31 characters or a stored path over 259, which could not be read back,
    // is refused (its box in the report) and nothing is written.
    bool Write(std::ostream& out, CUserReport& report) const;
    // Reads the seven lines; the TO-16 limit only from version 2.1 on. False when the stream
    // fails (a name or CAS number over 31 characters, a path over 259, a value that is not a
    // number, an early end).
    bool Read(std::istream& in, const CSpiDataSourceDescription& description);
    // Copies everything from the other chemical; a name or CAS number over 30 characters or a
    // path over 259 leaves that member as it was.
    void Assign(const CMolSetup& other);
    // Deletes that entry of the region list; an index past the end does nothing.
    void RemoveRegion(int index);
    // Sets the database status from the chemical's database record; false when the database
    // cannot be opened (its box in the report while the record set allows messages) or queried
    // (the status then stays).
    bool CompareWithDatabase(IChemicalRecordSet& recordSet, CUserReport& report);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetCasNumber() const { return m_casNumber; }
    void SetCasNumber(const std::string& cas) { m_casNumber = cas; }
    float GetMolecularMass() const { return m_molecularMass; }
    void SetMolecularMass(float mass) { m_molecularMass = mass; }
    const std::string& GetReferenceFile() const { return m_referenceFile; }
    void SetReferenceFile(const std::string& path) { m_referenceFile = path; }
    float GetReferenceCpl() const { return m_referenceCpl; }
    void SetReferenceCpl(float cpl) { m_referenceCpl = cpl; }
    float GetDetectionLimitFactor() const { return m_detectionLimitFactor; }
    void SetDetectionLimitFactor(float factor) { m_detectionLimitFactor = factor; }
    float GetWarningLevel() const { return m_warningLevel; }
    void SetWarningLevel(float level) { m_warningLevel = level; }
    float GetTriggerLevel() const { return m_triggerLevel; }
    void SetTriggerLevel(float level) { m_triggerLevel = level; }
    int GetMValue() const { return m_mValue; }
    void SetMValue(int m) { m_mValue = m; }
    int GetNValue() const { return m_nValue; }
    void SetNValue(int n) { m_nValue = n; }
    bool IsAnalyte() const { return m_analyte; }
    void SetAnalyte(bool analyte) { m_analyte = analyte; }
    int GetDatabaseStatus() const { return m_databaseStatus; }
    void SetDatabaseStatus(int status) { m_databaseStatus = status; }
    float GetTo16DetectionLimit() const { return m_to16DetectionLimit; }
    void SetTo16DetectionLimit(float limit) { m_to16DetectionLimit = limit; }
    const std::vector<CRegionInfo>& GetRegions() const { return m_regions; }
    std::vector<CRegionInfo>& GetRegions() { return m_regions; }
    const std::string& GetLibraryRootToken() const { return m_libraryRootToken; }
    const std::string& GetReferenceFolder() const { return m_referenceFolder; }

private:
    std::string m_name;
    std::string m_casNumber;
    float m_molecularMass = 0.0f;
    std::string m_referenceFile;
    float m_referenceCpl = 0.0f;
    float m_detectionLimitFactor = 0.0f;
    float m_warningLevel = 0.0f;
    float m_triggerLevel = 0.0f;
    int m_mValue = 0;
    int m_nValue = 0;
    bool m_analyte = false;
    int m_databaseStatus = kSameAsDatabase;
    std::vector<CRegionInfo> m_regions;
    std::string m_libraryRootToken = "<ReferenceLibraryRoot>";
    std::string m_referenceFolder = "RefFile";
    float m_to16DetectionLimit = 0.0f;
};
