#pragma once
// CResultHdr: the header of a results file (.rlt). A 2048-byte block, held byte for byte as on
// file, that names the format and its version, the three files the results were computed
// from, the counts on which the record size depends and the presence flags of up to nine
// sub-headers, which follow the block in a fixed order (results_file_parts.h). A reader needs
// the header, and only the header, to size, seek and decode every record.

#include "core/results/results_file_parts.h"
#include "platform/user_report.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CDataToSaveResultsFileHeader;
class CProcessingSourceParameters;

class CResultHdr {
public:
    static constexpr int kBlockSize = 2048;
    static constexpr int kPathSize = 260;
    static constexpr uint16_t kMajorVersion = 1;
    static constexpr uint16_t kMinorVersion = 17;
    static constexpr uint16_t kOldestMinorVersion = 6;

    enum Offset : int {
        kMagic = 0,
        kMajor = 32,
        kMinor = 34,
        kRecordCount = 38,
        kBackgroundPath = 42,
        kSourcePath = 302,
        kSetupPath = 562,
        kGeneralParameter = 822,
        kResolution = 824,
        kNeuralNetworkResultCount = 832,
        kNeuralNetworkRegionCount = 834,
        kCreationTime = 836,
        kVersionText = 850,
        kRecordSize = 868,
    };

    // Every sub-header empty and unflagged; magic, version 1.17, no record, creation time now,
    // the program's version text.
    CResultHdr();
    CResultHdr(const CResultHdr& other);
    CResultHdr& operator=(const CResultHdr& other);
    ~CResultHdr();

    bool IsConstructed() const { return m_constructed; }

    // 2048 plus the size of each flagged sub-header.
    int GetSize() const;
    // The block and the flagged sub-headers at the file's position. A file exception leaves
    // the logged status line "Error writing results header, " with its cause in GetReport().
    bool Write(CKavFile& file) const;
    // Reads and checks the block, then reads the flagged sub-headers; each refusal leaves its
    // box (a sub-header's own failure, its status line) in GetReport().
    bool Read(CKavFile& file);
    // What the last Read or Write has to tell the user, for the caller to show; empty when it
    // succeeded.
    const CUserReport& GetReport() const { return m_report; }

    // The version text at 850, or "1.2.9 or earlier" when it is empty.
    std::string GetCreatorVersion() const;

    // --- block fields ------------------------------------------------------------------------
    uint16_t GetMajorVersion() const;
    uint16_t GetMinorVersion() const;
    void SetVersion(uint16_t major, uint16_t minor);
    // Files of version 1.8 and older carry no usable record size.
    bool HasRecordSizeField() const;
    // Record counts of version 1.10 on lay out the CLS region results by role entries.
    bool IsVersionAtLeast(uint16_t major, uint16_t minor) const;

    int32_t GetRecordCount() const;
    void SetRecordCount(int32_t count);
    int32_t GetRecordSize() const;
    void SetRecordSize(int32_t size);

    // Paths: at most 259 characters, the field's last byte NUL.
    std::string GetBackgroundFileName() const;
    void SetBackgroundFileName(const std::string& path);
    std::string GetSourceFileName() const;
    void SetSourceFileName(const std::string& path);
    std::string GetChemicalSetupFileName() const;
    void SetChemicalSetupFileName(const std::string& path);

    uint16_t GetGeneralParameter() const;
    void SetGeneralParameter(uint16_t value);
    double GetProcessingResolution() const;
    void SetProcessingResolution(double resolution);
    uint16_t GetNeuralNetworkResultCount() const;
    void SetNeuralNetworkResultCount(uint16_t count);
    uint16_t GetNeuralNetworkRegionCount() const;
    void SetNeuralNetworkRegionCount(uint16_t count);
    uint32_t GetCreationTime() const;
    void SetCreationTime(uint32_t seconds);
    // Stores the current time.
    void ResetCreationTime();
    std::string GetVersionText() const;
    void SetVersionText(const std::string& text);

    // --- sub-headers ---------------------------------------------------------------------------
    uint16_t GetSubHeaderFlag(EResultsSubHeader kind) const;
    void SetSubHeaderFlag(EResultsSubHeader kind, uint16_t flag);
    // Any non-zero flag counts as set.
    bool IsSubHeaderFlagged(EResultsSubHeader kind) const { return GetSubHeaderFlag(kind) != 0; }
    // The kind's object (null when nothing is registered for the kind).
    CResultsFileSubHeader* GetSubHeader(EResultsSubHeader kind);
    const CResultsFileSubHeader* GetSubHeader(EResultsSubHeader kind) const;
    template <typename T>
    T* GetSubHeaderAs(EResultsSubHeader kind) { return dynamic_cast<T*>(GetSubHeader(kind)); }
    template <typename T>
    const T* GetSubHeaderAs(EResultsSubHeader kind) const { return dynamic_cast<const T*>(GetSubHeader(kind)); }
    // Stores the object and its presence flag (what the algorithms' setters do).
    void SetSubHeader(EResultsSubHeader kind, std::unique_ptr<CResultsFileSubHeader> subHeader, uint16_t flag);

    CProcessingSourceParameters& GetProcessingSourceParameters();
    const CProcessingSourceParameters& GetProcessingSourceParameters() const;
    // Copies the parameters in and flags the sub-header.
    void SetProcessingSourceParameters(const CProcessingSourceParameters& parameters);
    CDataToSaveResultsFileHeader& GetDataToSaveHeader();
    const CDataToSaveResultsFileHeader& GetDataToSaveHeader() const;

    // The CLS parameters (when the CLS sub-header is flagged and knows them) and the chemicals
    // adaptive background filtering leaves out (when that sub-header is flagged); else null.
    const IClsChemicalRoles* GetClsChemicalRoles() const;
    const IFilteredChemicals* GetFilteredChemicals() const;

    // The header's size when it was last written or read; 0 before either. The records of the
    // file begin there.
    int GetSizeOnFile() const { return m_sizeOnFile; }

    const uint8_t* Bytes() const { return m_block.data(); }
    uint8_t* Bytes() { return m_block.data(); }

private:
    std::array<uint8_t, kBlockSize> m_block{};
    std::array<std::unique_ptr<CResultsFileSubHeader>, kResultsSubHeaderCount> m_subHeaders;
    bool m_constructed = false;
    mutable int m_sizeOnFile = 0;
    mutable CUserReport m_report;
};

// True when a NUL occurs within the field's first n bytes.
bool ContainsTerminator(const uint8_t* field, size_t n);
