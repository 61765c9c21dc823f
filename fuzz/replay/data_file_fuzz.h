#pragma once
// What the data-file targets (IDA and SPC) share: every frame kind a data document can meet is
// linked in, and the future-scan-time warning is recorded instead of shown.

#include "core/interferogram/interferogram.h"
#include "core/spectra/processing_source_parameters.h"
#include "core/spectra/scan_header.h"
#include "core/spectra/spectrum.h"
#include "core/util/file.h"
#include "fuzz/replay/fuzz_checks.h"
#include "fuzz/replay/fuzz_input_file.h"
#include "platform/user_interaction.h"
#include "tests/support/shown_report.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>



// Opens the file as a data document does: its parameters, then a frame object of its kind with
// the header read, and the file's kind. Null (after checking that the refusal was explained)
// when it is refused.
inline std::unique_ptr<CSpectrum> OpenAsDocument(const std::string& path, CRecordingInteraction& recorder,
                                                 int& kind)
{
    kind = 0;
    CProcessingSourceParametersPtr parameters;
    if (!ReadProcessingSourceParametersInto(path, kind, parameters, CShownReport())) {
        TraceMessages(recorder);
        RequireMessage(recorder, "ReadProcessingSourceParametersInto");
        return nullptr;
    }
    recorder.Clear();
    std::unique_ptr<CSpectrum> spectrum = CreateSpectrumOfKind(kind);
    if (!spectrum->GetFile()->Open(path, CFile::modeRead | CFile::typeBinary)) std::abort();
    if (!ShowUserReportAndPass(spectrum->ReadHeaderFromFile(), spectrum->GetReport())) {
        TraceMessages(recorder);
        RequireMessage(recorder, "CSpectrum::ReadHeaderFromFile");
        return nullptr;
    }
    return spectrum;
}

// Calls read(path, recorder) and then readAsDocument(path, recorder) on the input written to a
// file named name, with a recording interaction installed.
template <typename ReadFile, typename ReadAsDocument>
int RunDataFileFuzzTarget(const uint8_t* data, size_t size, const char* name, ReadFile read,
                          ReadAsDocument readAsDocument)
{
    // The interferogram's class registers itself for kind 1 when it is linked in: one is made
    // here so that it is.
    static const bool linked = [] {
        CInterferogram probe;
        return probe.GetDataKind() == kKindInterferogram;
    }();
    if (!linked) std::abort();
    static CRecordingFutureScanTimeWarning futureWarnings;
    InstallFutureScanTimeWarning(&futureWarnings);

    CRecordingInteraction recorder;
    CScopedUserInteraction install(recorder);
    const std::string path = WriteFuzzInputFile(name, data, size);
    read(path, recorder);
    recorder.Clear();
    readAsDocument(path, recorder);
    futureWarnings.warnings.clear();
    return 0;
}
