#pragma once
// Small data files built in the tests: IDA spectrum files with known points and raw byte
// buffers written to disk.

#include "core/spectra/spc_file.h"
#include "core/spectra/spectrum.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"
#include "tests/support/shown_report.h"

#include <fstream>
#include <string>
#include <vector>

// Writes an IDA spectrum file of the given kind: `frames` frames of n points on the axis
// first + i x resolution / 2; point i of frame f (from 1) is f x 1000 + i. Scan times are
// 1700000000 + 60 x f.
inline bool WriteSpectrumFile(const std::string& path, int kind, int n, int frames, double first = 700.0,
                              double resolution = 1.0)
{
    CSpectrum s;
    CProcessingSourceParameters& p = s.GetSourceParameters();
    p.Acquisition().SetDataKind(kind);
    p.Axis().SetFrequencyAxis(resolution, n, first, kind);
    p.Acquisition().SetStopScan(static_cast<int16_t>(frames));
    p.Acquisition().SetDate("03/15/26");
    p.Acquisition().SetStartTime("10:00:00");
    p.Acquisition().SetMemoLine1("test memo");
    if (!s.AllocateData(n)) return false;
    CKavFile& f = *s.GetFile();
    if (!f.Open(path, CFile::modeCreate | CFile::modeReadWrite)) return false;
    if (!s.WriteHeaderToFile()) return false;
    for (int fr = 1; fr <= frames; ++fr) {
        for (int i = 0; i < n; ++i) (*s.GetData())[static_cast<uint32_t>(i)] = fr * 1000.0 + i;
        s.GetScanHeader().SetScanNumber(static_cast<uint16_t>(fr));
        s.GetScanHeader().SetScansCoAdded(static_cast<uint16_t>(10 + fr));
        s.GetScanHeader().SetScanTime(1700000000 + 60 * fr);
        if (!s.WriteFrame(f, path)) return false;
    }
    f.Close();
    return true;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bytes as lower-case hex digits, two to a byte, for comparing with stored bytes.
inline std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) { return Hex(bytes.data(), bytes.size()); }

// An SPC file opened for reading with its header read (result: what the header read gave, -1
// when the file did not open); Subfile reads subfile n back, empty when that fails.
struct OpenSpc {
    CFile file;
    CSpcFileHeader header;
    int result = -1;
    explicit OpenSpc(const std::string& path)
    {
        if (file.Open(path, CFile::modeRead)) result = header.Read(file, path, CShownReport());
    }
    std::vector<double> Subfile(int n, int64_t* time = nullptr, int* scanNumber = nullptr)
    {
        CSpcFile reader(&header);
        if (reader.ReadSubfile(file, "x.spc", n) != 0) return {};
        if (time) *time = reader.GetSubfileTime();
        if (scanNumber) *scanNumber = reader.GetScanHeader().GetScanNumber();
        const CDoubleVector& v = *reader.GetData();
        return std::vector<double>(v.GetValues(), v.GetValues() + v.GetCount());
    }
};
