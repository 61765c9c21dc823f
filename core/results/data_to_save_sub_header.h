#pragma once
// The data-to-save sub-header of a results file: a copy of the document's data-to-save table,
// 2108 bytes on file (a 32-byte head, then one 346-byte record per kind in kind order).

#include "core/results/data_to_save.h"
#include "core/results/results_file_parts.h"

class CDataToSaveResultsFileHeader : public CResultsFileSubHeader {
public:
    static constexpr int kHeadSize = 32;
    static constexpr int kRecordSize = 346;
    static constexpr int kSize = kHeadSize + kDataKindsToSave * kRecordSize; // 2108

    static std::unique_ptr<CDataToSaveResultsFileHeader> Create();

    int GetSize() const override { return kSize; }
    // A file exception leaves the logged status line "Error writing the data to save results
    // file header, " with its cause in the report and gives false.
    bool Write(CKavFile& file, CUserReport& report) const override;
    // Restores the trailer and, per record, the available and selected flags and the path. The
    // head's record count must be 0 to 6; the reader always moves past the whole 2108 bytes.
    bool Read(CKavFile& file, CUserReport& report) override;
    std::unique_ptr<CResultsFileSubHeader> Clone() const override;

    // The bytes Write puts on file.
    void ToBytes(uint8_t* bytes) const;

    CDataToSave& GetDataToSave() { return m_data; }
    const CDataToSave& GetDataToSave() const { return m_data; }
    void SetDataToSave(const CDataToSave& data) { m_data = data; }

private:
    CDataToSave m_data;
};
