#pragma once
// What the results-file tests share: whole-file byte access, a header with the built-in
// sub-headers filled, and stand-ins for the CLS parameters, the CLS region layout and an
// algorithm block, registered for the length of a test and removed after it.

#include "core/results/result_hdr.h"
#include "core/results/results.h"
#include "core/util/byte_order.h"
#include "core/util/kav_file.h"
#include "platform/user_report.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void PutFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t n)
{
    if (offset + n > bytes.size()) return {};
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + n));
}

inline std::vector<uint8_t> Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// The CLS parameters a header can hold: chemicals with an analyte flag, and a fixed size.
class CFakeClsSubHeader : public CResultsFileSubHeader, public IClsChemicalRoles {
public:
    struct Chemical {
        std::string name;
        bool analyte;
    };
    std::vector<Chemical> chemicals;

    int GetSize() const override { return 8; }
    bool Write(CKavFile& file, CUserReport&) const override
    {
        uint8_t b[8] = {'C', 'L', 'S', 0, static_cast<uint8_t>(chemicals.size()), 0, 0, 0};
        file.Write(b, 8);
        return true;
    }
    bool Read(CKavFile& file, CUserReport&) override
    {
        uint8_t b[8];
        return file.Read(b, 8) == 8;
    }
    std::unique_ptr<CResultsFileSubHeader> Clone() const override { return std::make_unique<CFakeClsSubHeader>(*this); }
    int GetChemicalCount() const override { return static_cast<int>(chemicals.size()); }
    std::string GetChemicalName(int i) const override { return chemicals.at(static_cast<size_t>(i)).name; }
    bool IsAnalyteInAnyRegion(int i) const override { return chemicals.at(static_cast<size_t>(i)).analyte; }
};

// The chemicals adaptive background filtering lists.
class CFakeFilterSubHeader : public CResultsFileSubHeader, public IFilteredChemicals {
public:
    std::vector<std::string> names;
    int GetSize() const override { return 4; }
    bool Write(CKavFile& file, CUserReport&) const override
    {
        const uint8_t b[4] = {'A', 'B', 'F', 0};
        file.Write(b, 4);
        return true;
    }
    bool Read(CKavFile& file, CUserReport&) override
    {
        uint8_t b[4];
        return file.Read(b, 4) == 4;
    }
    std::unique_ptr<CResultsFileSubHeader> Clone() const override { return std::make_unique<CFakeFilterSubHeader>(*this); }
    bool IsChemicalFiltered(const std::string& name) const override
    {
        for (const auto& n : names)
            if (n == name) return true;
        return false;
    }
};

// The CLS region results as a plain table of 48-byte records, chemical by chemical.
class CPlainClsRegionLayout : public CClsRegionResultsLayout {
public:
    int GetSize(const CResultHdr&, int c, int r) const override { return 48 * c * r; }
    bool Write(CKavFile& file, const CResultHdr&, const CClsRegionTable& table, int c, int r, CUserReport&) const override
    {
        // Shows its own messages, as the CLS code's layout does.
        CUserReport report;
        for (int j = 0; j < c; ++j)
            for (int k = 0; k < r; ++k)
                if (!table[j][k].Write(file, report)) {
                    ShowUserReport(report);
                    return false;
                }
        return true;
    }
    bool Read(CKavFile& file, const CResultHdr&, CClsRegionTable& table, int c, int r, CUserReport&) const override
    {
        CUserReport report;
        for (int j = 0; j < c; ++j)
            for (int k = 0; k < r; ++k)
                if (!table[j][k].Read(file, report)) {
                    ShowUserReport(report);
                    return false;
                }
        return true;
    }
};

// A 16-byte algorithm block holding one number; can be told to fail its next write after
// writing half of itself.
class CFakeBlock : public CResultsRecordBlock {
public:
    static inline bool failNextWrite = false;
    uint32_t value = 0;
    int GetSize() const override { return 16; }
    bool Write(CKavFile& file) const override
    {
        uint8_t b[16] = {};
        byte_order::PutLE(b, value);
        if (failNextWrite) {
            failNextWrite = false;
            file.Write(b, 8);
            return false;
        }
        file.Write(b, 16);
        return true;
    }
    bool Read(CKavFile& file) override
    {
        uint8_t b[16];
        if (file.Read(b, 16) != 16) return false;
        value = byte_order::GetLE<uint32_t>(b);
        return true;
    }
};

// Registers a factory for the length of a scope.
class CScopedSubHeader {
public:
    CScopedSubHeader(EResultsSubHeader kind, ResultsSubHeaderFactory factory) : m_kind(kind)
    {
        RegisterResultsSubHeader(kind, std::move(factory));
    }
    ~CScopedSubHeader() { RegisterResultsSubHeader(m_kind, {}); }

private:
    EResultsSubHeader m_kind;
};

class CScopedBlock {
public:
    CScopedBlock(EResultsRecordBlock kind, ResultsRecordBlockFactory factory) : m_kind(kind)
    {
        RegisterResultsRecordBlock(kind, std::move(factory));
    }
    ~CScopedBlock() { RegisterResultsRecordBlock(m_kind, {}); }

private:
    EResultsRecordBlock m_kind;
};

class CScopedClsLayout {
public:
    CScopedClsLayout() { RegisterClsRegionResultsLayout(std::make_shared<CPlainClsRegionLayout>()); }
    ~CScopedClsLayout() { RegisterClsRegionResultsLayout(nullptr); }
};
