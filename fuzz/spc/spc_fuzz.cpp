// Fuzz target of the SPC reader. The input is an SPC file. It is read twice: by the header and
// subfile reader itself, which must refuse a file at opening with one box or read every subfile
// its header admits without one, and as a data document opens a file (kind and parameters from
// the header, then frames read by an object of that kind). Whatever is refused must have been
// said.

#include "core/interferogram/interferogram.h"
#include "core/spectra/ida_file_header.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/spc_file.h"
#include "core/spectra/spectrum.h"
#include "core/util/double_vector.h"
#include "core/util/file.h"
#include "core/util/frequency_range.h"
#include "core/util/kav_file.h"
#include "fuzz/replay/data_file_fuzz.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"
#include "tests/support/shown_report.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The first subfiles and the last one: enough to cover every code path without reading a
// million subfiles of a tiny file.
std::vector<uint32_t> SubfilesToRead(uint32_t count)
{
    std::vector<uint32_t> numbers;
    for (uint32_t n = 1; n <= count && n <= 3; ++n) numbers.push_back(n);
    if (count > 3) numbers.push_back(count);
    return numbers;
}

void ReadWithSpcReader(const std::string& path, CRecordingInteraction& recorder)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) std::abort();
    CSpcFileHeader header;
    if (header.Read(file, path, CShownReport()) != 0) {
        TraceMessages(recorder);
        RequireOneBox(recorder, "CSpcFileHeader::Read");
        return;
    }
    (void)header.GetResolution();
    (void)header.GetFileTimeValue();
    (void)header.GetFileWallClock();
    CIntFileHdr converted;
    converted.ConvertFromSpc(header, path);

    CSpcFile reader(&header);
    if (reader.GetStatus() != CSpcFile::kReady) return;
    const uint32_t count = header.GetSubfileCount();
    // The header was checked against the file: each subfile it admits is there.
    for (uint32_t n : SubfilesToRead(count)) {
        if (reader.ReadSubfile(file, path, static_cast<int>(n)) != 0) {
            std::fprintf(stderr, "subfile %u of %u admitted by the header cannot be read\n", n, count);
            std::abort();
        }
        if (reader.GetData()->GetCount() != header.GetPointCount()) std::abort();
    }
    // A file taken at opening is read without a word.
    RequireNoBox(recorder, "CSpcFile::ReadSubfile");
    if (reader.ReadSubfile(file, path, 0) == 0) std::abort();
    if (count < 0x7FFFFFFF && reader.ReadSubfile(file, path, static_cast<int>(count) + 1) == 0) std::abort();
}

void ReadAsDocument(const std::string& path, CRecordingInteraction& recorder)
{
    int kind = 0;
    std::unique_ptr<CSpectrum> spectrum = OpenAsDocument(path, recorder, kind);
    if (!spectrum) return;
    const CProcessingSourceParameters& source = spectrum->GetSourceParameters();
    (void)source.Axis().GetFrequencyRange();
    const uint32_t count = source.GetSpcHeader().GetSubfileCount();
    for (uint32_t n : SubfilesToRead(count)) {
        recorder.Clear();
        if (!ShowUserReportAndPass(spectrum->ReadFrameFromFile(static_cast<int>(n)), spectrum->GetReport())) {
            TraceMessages(recorder);
            RequireMessage(recorder, "CSpectrum::ReadFrame");
            continue;
        }
        FuzzTrace("  subfile %u of %u read (kind %d, %d points)\n", n, count, spectrum->GetDataKind(),
                  spectrum->GetPointCount());
        (void)spectrum->GetTime(nullptr);
        (void)spectrum->GetAverage(source.Axis().GetFirstWavenumber(), source.Axis().GetLastWavenumber());
        (void)spectrum->IsConstant();
    }
    recorder.Clear();
    if (count < 0x7FFFFFFF) {
        if (ShowUserReportAndPass(spectrum->ReadFrameFromFile(static_cast<int>(count) + 1),
                                  spectrum->GetReport())) std::abort();
        RequireMessage(recorder, "CSpectrum::ReadFrame past the end");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return RunDataFileFuzzTarget(data, size, "fuzz.spc", ReadWithSpcReader, ReadAsDocument);
}
