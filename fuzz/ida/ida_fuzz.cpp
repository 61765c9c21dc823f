// Fuzz target of the IDA data-file reader. The input is a data file. It is opened as a data
// document opens one: the header read and checked (the kind and parameters), a frame object of
// the file's kind made, its header read through its own file and its frames read (the first
// ones, the last whole one and one past the end, which must be refused). The header itself is
// also read, validated and written back, which must give the bytes read. Whatever is refused
// must have been said.

#include "core/interferogram/interferogram.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spectrum.h"
#include "core/time/selected_time_zone.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/kav_file.h"
#include "fuzz/replay/data_file_fuzz.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"
#include "tests/support/shown_report.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void ReadHeader(const std::string& path, CRecordingInteraction& recorder)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) std::abort();
    CIntFileHdr header;
    CSpcFileHeader unused;
    if (!header.ReadOrConvert(file, path, unused, CShownReport())) {
        RequireMessage(recorder, "CIntFileHdr::ReadOrConvert");
        return;
    }
    if (!header.Validate(CShownReport())) RequireMessage(recorder, "CIntFileHdr::Validate");
    if (!header.HasScanData(file, CShownReport())) RequireMessage(recorder, "CIntFileHdr::HasScanData");

    // What was read goes back as it came (a voltage that is no number is written as 0).
    CFile copy;
    const std::string copyPath = path + ".copy.dat";
    if (!copy.Open(copyPath, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) std::abort();
    if (!header.Write(copy, CShownReport())) std::abort();
    uint8_t original[CIntFileHdr::kSize];
    uint8_t written[CIntFileHdr::kSize];
    file.SeekToBegin();
    copy.SeekToBegin();
    if (file.Read(original, CIntFileHdr::kSize) != CIntFileHdr::kSize) std::abort();
    if (copy.Read(written, CIntFileHdr::kSize) != CIntFileHdr::kSize) std::abort();
    std::memset(original + CIntFileHdr::kFullScaleVoltage, 0, 4);
    std::memset(written + CIntFileHdr::kFullScaleVoltage, 0, 4);
    if (std::memcmp(original, written, CIntFileHdr::kSize) != 0) std::abort();
}

void ReadAsDocument(const std::string& path, CRecordingInteraction& recorder)
{
    int kind = 0;
    std::unique_ptr<CSpectrum> spectrum = OpenAsDocument(path, recorder, kind);
    if (!spectrum) return;
    const CProcessingSourceParameters& source = spectrum->GetSourceParameters();
    (void)source.Acquisition().GetCollectionTime();
    (void)source.Acquisition().GetDataTimeZoneInfo();

    // Whole frames in the file, by the frame size of the kind.
    const uint64_t n = static_cast<uint64_t>(source.Axis().GetPointCount() < 0 ? 0 : source.Axis().GetPointCount());
    const int type = source.Acquisition().Instrument().GetIntegerType();
    const uint64_t width = kind != kKindInterferogram ? 8 : (type == 0 ? 1 : type == 1 ? 2 : 4);
    const uint64_t length = spectrum->GetFile()->GetLength();
    const uint64_t frameBytes = CScanHdr::kSize + n * width;
    const uint64_t frames = length > CIntFileHdr::kSize ? (length - CIntFileHdr::kSize) / frameBytes : 0;

    std::vector<int> numbers;
    for (int f = 1; f <= 3 && static_cast<uint64_t>(f) <= frames; ++f) numbers.push_back(f);
    if (frames > 3 && frames < 0x7FFFFFFF) numbers.push_back(static_cast<int>(frames));
    for (int f : numbers) {
        recorder.Clear();
        if (!ShowUserReportAndPass(spectrum->ReadFrameFromFile(f), spectrum->GetReport())) {
            TraceMessages(recorder);
            RequireMessage(recorder, "CSpectrum::ReadFrame");
            continue;
        }
        FuzzTrace("  frame %d of %llu read (kind %d, %d points)\n", f, static_cast<unsigned long long>(frames), kind,
                  spectrum->GetPointCount());
        (void)spectrum->GetTime(nullptr);
        (void)spectrum->GetAverage(source.Axis().GetFirstWavenumber(), source.Axis().GetLastWavenumber());
        (void)spectrum->FormatTemperature(0, true, true);
        (void)spectrum->FormatWindDirection(0, true, true, true, true, true);
        (void)spectrum->FormatPressure(1, true, true);
    }
    if (frames < 0x7FFFFFFF) {
        recorder.Clear();
        if (ShowUserReportAndPass(spectrum->ReadFrameFromFile(static_cast<int>(frames) + 1),
                                  spectrum->GetReport())) std::abort();
        RequireMessage(recorder, "CSpectrum::ReadFrame past the end");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RunDataFileFuzzTarget(data, size, "fuzz.dat", ReadHeader, ReadAsDocument);
}
